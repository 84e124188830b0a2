// Tests of the device object as the printer-state object owns it: the model gate reads the owner's model.
#include "test_zumo_var_fixture.h"

#include "printer/mdlDevPrt.h"
#include "printer/mdlZumoFuncFTN.h"

using DevPrtOwner = ZumoVarTest;

TEST_F(DevPrtOwner, GateTakesTheModelOfThePrinterStateObject)
{
    startGlobals();
    CreateZumoVar();
    ASSERT_NE(ZumoVar, nullptr);
    ASSERT_NE(ZumoVar->DevPrt, nullptr);
    TDevPrt& dev = *ZumoVar->DevPrt;
    ProtocolGeneration = 2;
    SetFtnCurrentModel(QStringLiteral("qM5C"));

    ZumoVar->SetCurPrtName(QStringLiteral("MV580"));
    EXPECT_TRUE(dev.UsesNumberedPath());
    ZumoVar->SetCurPrtName(QStringLiteral("qR355"));
    EXPECT_FALSE(dev.UsesNumberedPath());
    AltCmdSet = 1;
    EXPECT_TRUE(dev.UsesNumberedPath());

    SetFtnCurrentModel(QString());
}
