// The open-file and save-file dialogs of the main window, replaceable so that tests can choose a file.
#pragma once

#include <QString>

#include <functional>

class QWidget;

// Asks the user for a file to open; `filter` in the dialog's form ("*.prn (*.prn)"). Empty when the user
// cancels.
using OpenFileChooser = std::function<QString(QWidget* parent, const QString& filter)>;

// Shows the chooser set by SetOpenFileChooser, or the platform's open dialog when none is set.
QString ChooseFileToOpen(QWidget* parent, const QString& filter);
// Replaces the dialog (tests); an empty function brings the platform's dialog back.
void SetOpenFileChooser(OpenFileChooser chooser);

// The save-file dialog of the parameter files, replaceable in the same way. Empty when the user cancels.
using SaveFileChooser = std::function<QString(QWidget* parent, const QString& filter)>;
QString ChooseFileToSave(QWidget* parent, const QString& filter);
void SetSaveFileChooser(SaveFileChooser chooser);
