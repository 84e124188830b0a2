// UI lock list: controls remembered with the enabled state to restore, disabled during a long action.
#include "mainwindow/ui_lock_list.h"

void TUlkIFaceList::AddLockedControl(QWidget* control, bool enabled)
{
    if (control == nullptr)
        return;
    items_.push_back(TTyp_UlkIFace{.Control = control, .Enabled = std::uint8_t(enabled ? 1 : 0)});
}

void TUlkIFaceList::LockInterface()
{
    for (const TTyp_UlkIFace& item : items_) {
        if (item.Control)
            item.Control->setEnabled(false);
    }
    locked_ = true;
}

void TUlkIFaceList::UnlockInterface()
{
    for (const TTyp_UlkIFace& item : items_) {
        if (item.Control)
            item.Control->setEnabled(item.Enabled != 0);
    }
    ClearLockList();
    locked_ = false;
}

void TUlkIFaceList::ClearLockList()
{
    while (!items_.empty())
        items_.pop_back();
}
