// Test fixture of the printer identity form: the service-dialog simulator (qM5C, generation 1 unless the derived fixture says otherwise), a private program folder for the form's list files, and the form's context for that printer in factory zone 0.
#pragma once

#include "service_sim_fixture.h"

#include "../private_folders.h"
#include "core/mdlGlobal.h"
#include "tools/identity_plan.h"

class IdentitySimTest : public ServiceSimTest {
protected:
    void SetUp() override
    {
        ServiceSimTest::SetUp();
        ParamZone = 0;
        AppDir = folders.exe;
        ctx.generation = 1;
        ctx.model = QStringLiteral("qM5C");
        ctx.zone = 0;
        ctx.prtModel0 = true;
    }

    PrivateFolders folders;
    identity::Context ctx;
};
