// The open-file and save-file dialogs of the main window, replaceable so that tests can choose a file.
#include "mainwindow/file_choice.h"

#include <QFileDialog>

#include <utility>

namespace
{

OpenFileChooser& chooser()
{
    static OpenFileChooser c;
    return c;
}

SaveFileChooser& saveChooser()
{
    static SaveFileChooser c;
    return c;
}

} // namespace

QString ChooseFileToOpen(QWidget* parent, const QString& filter)
{
    if (chooser())
        return chooser()(parent, filter);
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

void SetOpenFileChooser(OpenFileChooser c)
{
    chooser() = std::move(c);
}

QString ChooseFileToSave(QWidget* parent, const QString& filter)
{
    if (saveChooser())
        return saveChooser()(parent, filter);
    return QFileDialog::getSaveFileName(parent, QString(), QString(), filter);
}

void SetSaveFileChooser(SaveFileChooser c)
{
    saveChooser() = std::move(c);
}
