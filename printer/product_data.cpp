// Product data beside the program: reads, checks and keeps the model groups of ProductData.ini.
#include "printer/product_data.h"

#include "platform/folders.h"
#include "platform/ini_file.h"

#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QStringList>

#include <mutex>

// Answers which models a feature or the identity form holds for, reading the ini file one key at a
// time and only when a key is first asked for. Both question functions go through `lookup`, which
// finds the path, checks the file, reads the raw value, has it normalised and keeps the result.
// `lookup` and `ReloadProductData` share one cache under its mutex, while the two normalisers work
// on their arguments alone.
Q_LOGGING_CATEGORY(lcProductData, "printer.productdata")

namespace {

// What was read from one file; refilled when the program folder changes or on ReloadProductData.
struct ProductDataCache {
    std::mutex mutex;
    QString path;                    // file the values below came from
    bool checked = false;            // the file's presence and size were looked at
    bool usable = false;             // the file exists and is small enough to read
    QHash<QString, QString> values;  // key -> normalised value
};

ProductDataCache& cache()
{
    // Built on the first call; C++ makes that first construction safe when several threads arrive
    // together.
    static ProductDataCache c;
    return c;
}

using Normaliser = QString (*)(const QString&, bool*);

QString lookup(const QString& key, Normaliser normalise)
{
    ProductDataCache& c = cache();
    // Held through the file read as well, so two threads asking for the same key read it once. The
    // mutex is not recursive: a normaliser must not call back into `lookup`.
    std::lock_guard lock(c.mutex);
    const QString path = ProductDataFilePath();
    // The path is built anew on each call, so a changed program folder drops the values of the old
    // file without a reload.
    if (path != c.path) {
        c.path = path;
        c.checked = false;
        c.usable = false;
        c.values.clear();
    }
    if (!c.checked) {
        // Set before the outcome is known, so a missing or refused file is logged once and not on
        // each question.
        c.checked = true;
        const QFileInfo info(path);
        if (!info.exists()) {
            qCInfo(lcProductData) << "no product data file" << path
                                  << "- features given by product data hold for no model";
        } else if (!info.isFile() || !info.isReadable()) {
            qCWarning(lcProductData) << "product data file cannot be read:" << path;
        } else if (info.size() > ProductDataMaxFileSize) {
            qCWarning(lcProductData) << "product data file is too large and is not read:" << path
                                     << info.size() << "bytes, limit" << ProductDataMaxFileSize;
        } else {
            c.usable = true;
        }
    }
    // Values are kept by key alone: the normaliser of the first question decides the form that
    // later questions get.
    const auto found = c.values.constFind(key);
    if (found != c.values.constEnd())
        return *found;

    QString raw;
    // Without a usable file `raw` stays empty, which the normalisers turn into "," or an empty
    // list. That answer is kept too.
    if (c.usable)
        raw = platform::IniFile(path).readString(QString::fromLatin1(ProductDataGroupsSection), key);
    bool wellFormed = true;
    QString value = normalise(raw, &wellFormed);
    if (!wellFormed) {
        qCWarning(lcProductData) << "product data value of" << key << "is not well formed and was read as"
                                 << value << "from" << raw;
    }
    c.values.insert(key, value);
    return value;
}

}  // namespace

QString ProductDataFilePath()
{
    return platform::exeDir() + QString::fromLatin1(ProductDataFileName);
}

QString ProductDataFeatureGroup(const QString& featureId)
{
    return lookup(featureId, &NormaliseModelGroup);
}

QString ProductDataIdentityFormModelList()
{
    return lookup(QString::fromLatin1(ProductDataIdentityFormKey), &NormaliseModelList);
}

void ReloadProductData()
{
    ProductDataCache& c = cache();
    std::lock_guard lock(c.mutex);
    c.path.clear();
    c.checked = false;
    c.usable = false;
    c.values.clear();
}

QString NormaliseModelGroup(const QString& value, bool* wellFormed)
{
    bool ok = true;
    QString inner = value.trimmed();
    if (inner != value)
        ok = false;
    // A lone comma must leave here: the steps below would take it as the opening frame and end
    // with ",,", which holds the empty name.
    if (inner.isEmpty() || inner == QLatin1StringView(",")) {
        if (wellFormed)
            *wellFormed = ok;
        return QStringLiteral(",");
    }
    // Takes off one comma at each end at most, so further ones stay as empty items. "A, B" has
    // neither, is split into "A" and "B" and comes back as ",A,B," with `ok` false.
    if (inner.startsWith(u','))
        inner.remove(0, 1);
    else
        ok = false;
    if (inner.endsWith(u','))
        inner.chop(1);
    else
        ok = false;
    QStringList items = inner.split(u',');
    for (QString& item : items) {
        const QString trimmed = item.trimmed();
        if (trimmed != item) {
            ok = false;
            item = trimmed;
        }
    }
    if (wellFormed)
        *wellFormed = ok;
    return u',' + items.join(u',') + u',';
}

QString NormaliseModelList(const QString& value, bool* wellFormed)
{
    bool ok = true;
    QStringList names;
    const QStringList items = value.split(u',');
    for (const QString& item : items) {
        const QString trimmed = item.trimmed();
        if (trimmed != item || trimmed.isEmpty())
            ok = false;
        if (!trimmed.isEmpty())
            names.append(trimmed);
    }
    // Splitting an empty value yields one empty item, which cleared `ok` above; an empty value
    // still counts as well formed.
    if (value.isEmpty())
        ok = true;
    if (wellFormed)
        *wellFormed = ok;
    return names.join(u',');
}
