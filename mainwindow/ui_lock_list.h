// UI lock list: controls remembered with the enabled state to restore, disabled during a long action.
#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <vector>

// One remembered control. A record without behaviour of its own; the list below owns the records.
struct TTyp_UlkIFace {
    QPointer<QWidget> Control; // becomes null when the control is destroyed meanwhile
    std::uint8_t Enabled = 0;  // 1: enabled again when the list is unlocked
};

class TUlkIFaceList
{
public:
    // Appends a record; `enabled` is the state to restore (normally the control's current state).
    void AddLockedControl(QWidget* control, bool enabled);
    // Disables every listed control.
    void LockInterface();
    // Gives every listed control its saved state (a control listed twice: the later record decides),
    // then frees all records. Controls destroyed meanwhile are skipped.
    void UnlockInterface();
    // Frees every record, from the last to the first, without touching the controls.
    void ClearLockList();

    bool isEmpty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    // True between LockInterface and UnlockInterface.
    bool isLocked() const { return locked_; }
    const std::vector<TTyp_UlkIFace>& items() const { return items_; }

private:
    std::vector<TTyp_UlkIFace> items_;
    bool locked_ = false;
};
