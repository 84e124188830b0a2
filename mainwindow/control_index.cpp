// Lookup of a window's objects by name in one pass over its object tree, kept in step with the tree.
#include "mainwindow/control_index.h"

#include <QCoreApplication>
#include <QEvent>

ControlIndex::ControlIndex(QObject* root) : QObject(root), root_(root)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

ControlIndex::~ControlIndex()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool ControlIndex::isBelowRoot(const QObject* object) const
{
    for (const QObject* o = object; o != nullptr; o = o->parent()) {
        if (o == root_)
            return true;
    }
    return false;
}

bool ControlIndex::eventFilter(QObject* watched, QEvent* event)
{
    if (valid_) {
        switch (event->type()) {
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
        case QEvent::ParentChange:
            if (isBelowRoot(watched))
                valid_ = false;
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// findChild's order: the children of an object are looked at before the children's children, child by
// child. Every name keeps its objects in that order.
void ControlIndex::add(const QObject* parent) const
{
    const QObjectList& children = parent->children();
    for (QObject* child : children) {
        QString name = child->objectName();
        if (!name.isEmpty())
            byName_[std::move(name)].append(child);
    }
    for (const QObject* child : children)
        add(child);
}

void ControlIndex::rebuild() const
{
    byName_.clear();
    add(root_);
    valid_ = true;
    ++rebuilds_;
}

bool ControlIndex::lookUp(const QString& name, const QMetaObject& type, QObject*& found) const
{
    found = nullptr;
    const auto it = byName_.constFind(name);
    if (it == byName_.cend())
        return true;
    for (const QPointer<QObject>& entry : *it) {
        QObject* o = entry.data();
        if (o == nullptr || o->objectName() != name)
            return false;  // freed or renamed since the tree was indexed
        if (type.cast(o) != nullptr) {
            found = o;
            return true;
        }
    }
    return true;
}

QObject* ControlIndex::find(const QString& name, const QMetaObject& type) const
{
    if (name.isEmpty())  // findChild takes an empty name for any name
        return qt_qFindChild_helper(root_, name, type, Qt::FindChildrenRecursively);
    if (!valid_)
        rebuild();
    QObject* found = nullptr;
    if (!lookUp(name, type, found)) {
        rebuild();
        (void)lookUp(name, type, found);
    }
#ifndef NDEBUG
    // Debug builds check every answer against the tree itself: an object named after the tree was
    // indexed would be missed.
    if (qt_qFindChild_helper(root_, name, type, Qt::FindChildrenRecursively) != found)
        qFatal("control index out of step with the window's objects at \"%s\"", qPrintable(name));
#endif
    return found;
}
