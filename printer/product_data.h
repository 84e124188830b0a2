// Product data beside the program (ProductData.ini): model groups that the program does not build in.
#pragma once

#include <QString>

// File "ProductData.ini" in the program folder, section "FeatureGroups": key = feature id, value = a
// comma-framed model group; key "IdentityFormModelList" = the identity form's models separated by ",".
inline constexpr char ProductDataFileName[] = "ProductData.ini";
inline constexpr char ProductDataGroupsSection[] = "FeatureGroups";
inline constexpr char ProductDataIdentityFormKey[] = "IdentityFormModelList";

// Larger files are taken as damaged and not read (bytes).
inline constexpr qint64 ProductDataMaxFileSize = 1024 * 1024;

// platform::exeDir() + "ProductData.ini".
QString ProductDataFilePath();

// The comma-framed group of a feature id. "," (no model) when the file, the key or the value is missing
// or the file is damaged. Values are read once per file and kept until ReloadProductData.
QString ProductDataFeatureGroup(const QString& featureId);

// The identity form's model names separated by "," (no framing commas, no empty names); empty when
// missing.
QString ProductDataIdentityFormModelList();

// Forgets what was read, so the next question reads the file again (after the file or the program
// folder changed).
void ReloadProductData();

// Makes a value of the file a comma-framed group: framing commas added where missing, blanks around
// each name removed, empty items kept (",," holds the empty name), an empty value gives ",".
// `wellFormed` tells whether the value needed no change.
QString NormaliseModelGroup(const QString& value, bool* wellFormed = nullptr);

// Makes a value of the file a plain list: blanks around each name and empty names removed, no framing
// commas. `wellFormed` tells whether the value needed no change.
QString NormaliseModelList(const QString& value, bool* wellFormed = nullptr);
