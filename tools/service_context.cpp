// The program's current state as the service tools see it.
#include "tools/service_context.h"

#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/mdlZumoVar.h"

// Snapshots the program's globals into one value, which ModelIn then queries without going back to
// them.
ServiceContext ServiceContext::Current()
{
    ServiceContext c;
    c.in = CurrentListInputs();
    c.paramZone = ParamZone;
    // The printer-state object, once created, overrides the global flag of the same name.
    c.factoryMode = ZumoVar != nullptr ? ZumoVar->FactoryMode == 1 : FactoryMode == 1;
    c.debugMode = DebugModeChosen == 1;
    c.measureUnit = MeasureUnitText;
    return c;
}

bool ServiceContext::ModelIn(const char* group) const
{
    return IsInCommaList(in.model, QLatin1String(group));
}
