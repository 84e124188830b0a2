// Test helper: acts on the first visible top-level window of a type once it opens (a modal dialog runs
// its own event loop, so the test cannot reach it any other way).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace test_dialogs
{

enum class AfterAction { Reject, LeaveOpen };

// Runs `action` on the first visible window of type T that appears (once); then rejects it unless
// `after` says to leave it (the action closes it itself).
template <typename T> void OnDialog(std::function<void(T&)> action, AfterAction after = AfterAction::Reject)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action, after] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<T*>(w); d != nullptr && d->isVisible()) {
                poll->stop();
                poll->deleteLater();
                action(*d);
                if (after == AfterAction::Reject)
                    d->reject();
                return;
            }
        }
    });
    poll->start();
}

} // namespace test_dialogs
