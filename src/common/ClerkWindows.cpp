#include "common/ClerkWindows.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace common {

namespace {

QMessageBox::Icon toQt(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// TEMPORARY until the clerk's windows land: plain Qt dialogs stand in for them.
class RealClerkWindows final : public ClerkWindows {
public:
    MsgAnswer msgBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) override
    {
        QMessageBox box(toQt(icon), title, text, QMessageBox::NoButton, QApplication::activeWindow());
        switch (buttons) {
        case MsgButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MsgButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MsgButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        }
        switch (box.exec()) {
        case QMessageBox::Cancel:
            return MsgAnswer::Cancel;
        case QMessageBox::Yes:
            return MsgAnswer::Yes;
        case QMessageBox::No:
            return MsgAnswer::No;
        default:
            return MsgAnswer::Ok;
        }
    }
    bool sureShowMsg(const QString& message, const QString& title, const QString& answerMode,
                     platform::Recordset*, const QString&, const QString&, bool) override
    {
        const bool question = answerMode.compare(u"N", Qt::CaseInsensitive) != 0;
        return msgBox(message, title, MsgIcon::None, question ? MsgButtons::OkCancel : MsgButtons::Ok) ==
               MsgAnswer::Ok;
    }
    void msgShowMsg(const QString& message, int) override
    {
        msgBox(message, QString(), MsgIcon::None, MsgButtons::Ok);
    }
    bool showInput(QString& text, const QString& startText) override
    {
        return showInput2(text, QString(), startText);
    }
    bool showInput2(QString& text, const QString& heading, const QString& startText) override
    {
        bool ok = false;
        const QString entry = QInputDialog::getText(nullptr, heading, heading, QLineEdit::Normal, startText, &ok);
        if (ok)
            text = entry;
        return ok;
    }
    bool enterPwd(QString& text, const QString& startText) override
    {
        return showInput2(text, QString(), startText);
    }
    bool pickDate(const QVariant&, QDate&) override { return false; }
    QString browseFolder(const QString& title) override
    {
        return QFileDialog::getExistingDirectory(nullptr, title);
    }
    QString saveFileName(const QString& title, const QString& filter, const QString& startName) override
    {
        return QFileDialog::getSaveFileName(nullptr, title, startName, filter);
    }
};

ClerkWindows*& installed()
{
    static ClerkWindows* windows = nullptr;
    return windows;
}

} // namespace

ClerkWindows& clerk()
{
    static RealClerkWindows real;
    return installed() ? *installed() : real;
}

void setClerk(ClerkWindows* windows)
{
    installed() = windows;
}

} // namespace common
