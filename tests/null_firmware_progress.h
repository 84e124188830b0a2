// Test and bench helper: a firmware progress sink that shows nothing, for runs that only look at the outcome.
#pragma once

#include "transfer/firmware_worker.h"

#include <QString>
#include <QStringList>

class NullProgress : public firmware::FirmwareProgress
{
public:
    void ShowProgressInfo(const QString&) override {}
    void SetProgressInfoVisible(bool) override {}
    void SetProgressPosition(int) override {}
    void SetProgressMax(int) override {}
    void SetControlProperty(const QString&, const QStringList&) override {}
};
