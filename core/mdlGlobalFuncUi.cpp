// The widget half of TGlobalFunc: read-only edits, the input box and opening files and web addresses.
#include "core/mdlGlobalFunc.h"

#include "platform/shell_open.h"

#include <QAbstractSpinBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

void TGlobalFunc::MakeEditReadOnly(QWidget* edit) const
{
    if (edit == nullptr)
        return;
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, ReadOnlyColor);
    edit->setPalette(palette);
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->setReadOnly(true);
    else if (auto* text = qobject_cast<QTextEdit*>(edit))
        text->setReadOnly(true);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit))
        plain->setReadOnly(true);
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(edit))
        spin->setReadOnly(true);
}

QString TGlobalFunc::AskText(const QString& caption, const QString& prompt, const QString& def) const
{
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, caption, prompt, QLineEdit::Normal, def, &ok);
    return ok ? text : def;
}

void TGlobalFunc::ShellOpen(const QString& target) const
{
    // An absolute path is a file the program names itself (the help file); anything else must be a web or
    // mail link. Refusals and failures are logged by the shell stand-in.
    if (target.startsWith(u'/'))
        platform::openLocalFile(target);
    else
        platform::openLink(target, platform::LinkScope::WebOrMail);
}
