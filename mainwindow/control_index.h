// Lookup of a window's objects by name in one pass over its object tree, kept in step with the tree.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

// Finds the objects below a root by name with the answers of QObject::findChild (recursive): the first
// object in findChild's order that has the name and the type. The names of the whole tree are indexed in
// one pass at the first lookup; a child added, removed or moved anywhere below the root makes the next
// lookup index the tree again, and so does an object of the index that was freed or renamed. An object
// must get its name before the next lookup after it was made (debug builds check every answer against
// the tree).
class ControlIndex : public QObject
{
public:
    // Becomes a child of `root` and watches the application's child events while it lives.
    explicit ControlIndex(QObject* root);
    ~ControlIndex() override;
    ControlIndex(const ControlIndex&) = delete;
    ControlIndex& operator=(const ControlIndex&) = delete;

    QObject* find(const QString& name, const QMetaObject& type) const;
    template <typename T> T* find(const QString& name) const
    {
        return static_cast<T*>(find(name, T::staticMetaObject));
    }

    // How often the tree was indexed (for tests and measurements).
    int rebuildCount() const { return rebuilds_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // False when the index is out of date for this name.
    bool lookUp(const QString& name, const QMetaObject& type, QObject*& found) const;
    void rebuild() const;
    void add(const QObject* parent) const;
    bool isBelowRoot(const QObject* object) const;

    QObject* root_;
    mutable QHash<QString, QList<QPointer<QObject>>> byName_;
    mutable bool valid_ = false;
    mutable int rebuilds_ = 0;
};
