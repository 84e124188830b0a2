// Checks the window's lookup of objects by name: the answers of findChild, kept in step with the tree.
#include "mainwindow/control_index.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// root
//   a (QWidget "page")          b (QLabel "x")       action (QAction "x")
//     c (QPushButton "x")         d (QLineEdit "y")
//       e (QLabel "y")
class ControlIndexTest : public ::testing::Test {
protected:
    ControlIndexTest()
    {
        a = named(new QWidget(&root), "page");
        c = named(new QPushButton(a), "x");
        e = named(new QLabel(c), "y");
        b = named(new QLabel(&root), "x");
        d = named(new QLineEdit(b), "y");
        action = named(new QAction(&root), "x");
        index = new ControlIndex(&root);
    }
    template <typename T> T* named(T* o, const char* name)
    {
        o->setObjectName(QLatin1String(name));
        return o;
    }
    template <typename T> void expectSameAsFindChild(const char* name)
    {
        EXPECT_EQ(index->find<T>(QLatin1String(name)), root.findChild<T*>(QLatin1String(name)))
            << name << " as " << T::staticMetaObject.className();
    }
    void expectAllSameAsFindChild()
    {
        for (const char* name : {"page", "x", "y", "none"}) {
            expectSameAsFindChild<QObject>(name);
            expectSameAsFindChild<QWidget>(name);
            expectSameAsFindChild<QLabel>(name);
            expectSameAsFindChild<QAbstractButton>(name);
            expectSameAsFindChild<QLineEdit>(name);
            expectSameAsFindChild<QAction>(name);
        }
    }

    QWidget root;
    QWidget* a = nullptr;
    QLabel* b = nullptr;
    QPushButton* c = nullptr;
    QLineEdit* d = nullptr;
    QLabel* e = nullptr;
    QAction* action = nullptr;
    ControlIndex* index = nullptr;
};

TEST_F(ControlIndexTest, AnswersAsFindChildByNameAndTypeAndIndexesOnce)
{
    expectAllSameAsFindChild();
    EXPECT_EQ(index->find<QLabel>(QStringLiteral("x")), b) << "the children come before the grandchildren";
    EXPECT_EQ(index->find<QLabel>(QStringLiteral("y")), e) << "the first child's tree before the second's";
    EXPECT_EQ(index->find<QAction>(QStringLiteral("x")), action);
    EXPECT_EQ(index->rebuildCount(), 1);
}

TEST_F(ControlIndexTest, FollowsChildrenAddedRemovedMovedRenamedAndFreed)
{
    expectAllSameAsFindChild();
    // Added deep in the tree, after the index was made.
    auto* late = named(new QLabel(e), "late");
    EXPECT_EQ(index->find<QLabel>(QStringLiteral("late")), late);
    // Moved out of the tree, and back in another place.
    c->setParent(nullptr);
    expectAllSameAsFindChild();
    EXPECT_EQ(index->find<QLabel>(QStringLiteral("late")), nullptr);
    c->setParent(d);
    expectAllSameAsFindChild();
    // Renamed.
    b->setObjectName(QStringLiteral("renamed"));
    expectAllSameAsFindChild();
    EXPECT_EQ(index->find<QLabel>(QStringLiteral("x")), nullptr);
    // Freed.
    delete d;
    expectAllSameAsFindChild();
    delete action;
    expectAllSameAsFindChild();
    // A layout that takes a widget moves it to its own parent.
    auto* holder = new QWidget(&root);
    auto* layout = new QVBoxLayout(holder);
    auto* moved = named(new QLabel, "moved");
    layout->addWidget(moved);
    EXPECT_EQ(index->find<QLabel>(QStringLiteral("moved")), moved);
    expectAllSameAsFindChild();
}

TEST_F(ControlIndexTest, NothingChangedMeansNoSecondPass)
{
    expectAllSameAsFindChild();
    const int rebuilds = index->rebuildCount();
    b->setText(QStringLiteral("text"));
    c->setEnabled(false);
    expectAllSameAsFindChild();
    EXPECT_EQ(index->rebuildCount(), rebuilds);
}

}  // namespace
