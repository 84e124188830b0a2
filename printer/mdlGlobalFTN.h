// Feature catalogue: the model group of every feature id, and the model groups without an id.
#pragma once

#include <QString>

#include <span>

// A model group is comma-framed: it starts and ends with "," and a model belongs to it when
// "," + model + "," occurs in it. "," alone holds no model; an empty item (",,") matches only the
// empty model name.

// Marks a feature whose model group is product data, read from ProductData.ini beside the program.
inline constexpr const char* FromProductData = nullptr;

struct FeatureEntry {
    const char* id;             // feature id, "FTNNo_" + name; compared as exact, case-sensitive text
    const char* group;          // comma-framed model group, or FromProductData
    int productDataModels = 0;  // number of models the product data lists; 0 for a built-in group
};

// The catalogue in its order.
std::span<const FeatureEntry> FeatureCatalogue();

// The first catalogue entry whose id equals `id` (whole text, with case); nullptr when there is none.
const FeatureEntry* FindFeature(const QString& id);

// The entry's model group: the built-in group, or for product data the group that ProductData.ini
// gives ("," when the file or the key is missing or the value is empty). A built-in group is never
// taken from the file.
QString FeatureModelGroup(const FeatureEntry& entry);

// Model groups without a feature id (comma-framed), asked directly by the print-speed lists and the
// page adaptation.
QString ModelsSpeedTo5At203();
QString ModelsSpeedTo6At203();
QString ModelsSpeedTo7At203();
QString ModelsSpeedTo8At203();
QString ShownModelsSpeedTo8At203();  // tested with the display name
QString ModelsSpeedTo12At203();
QString ModelsSpeedTo14At203();
QString ModelsSpeedTo5At300();
QString ModelsSpeedTo6At300();
QString ShownModelsSpeedTo6At300();  // tested with the display name
QString ModelsSpeedTo8At300();
QString ModelsSpeedTo10At300();
QString ModelsSpeedTo12At300();
QString ModelsSpeedTo6At600();
QString ModelsHidingTabOtherA();
QString ModelsHidingDpiRow();
QString ModelsWithCodepageRow();

// Groups of two features, read directly by their users.
QString FtnList_PrintSpeed_WithNoDpi__AA_From0000To0012();
QString FtnList_DownFontLib__PacketData_Write_After_SleepTime__Time15();

// Models offered by the printer identity form: names separated by "," (not comma-framed), in stored
// order; product data, empty when ProductData.ini does not list them.
QString IdentityFormModelList();
