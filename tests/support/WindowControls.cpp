#include "support/WindowControls.h"

#include "platform/ElasticPanel.h"
#include "platform/FlexGridView.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

namespace testsupport {

platform::FlexGrid& grid(const QWidget& window, const QString& name)
{
    return control<platform::FlexGridView>(window, name).grid();
}

QString statusLine(const QWidget& window)
{
    return control<platform::ElasticPanel>(window, QStringLiteral("elaMsg")).caption();
}

void enterOrderDate(const QWidget& window, const QString& date)
{
    auto& box = control<QLineEdit>(window, QStringLiteral("txtOrderDate"));
    box.setText(date);
    QFocusEvent focusOut(QEvent::FocusOut);
    QCoreApplication::sendEvent(&box, &focusOut);
}

QLineEdit* cellEditor(platform::FlexGridView& view)
{
    // An editor that was closed is only deleted later; it must not be taken for the open one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return view.isEditing() ? view.findChild<QLineEdit*>() : nullptr;
}

void typeEntry(platform::FlexGridView& view, const QString& entry)
{
    if (entry.isEmpty())
        QTest::keyClick(&view, Qt::Key_F2);
    else
        QTest::keyClick(&view, entry.front().toLatin1());
    QLineEdit* editor = cellEditor(view);
    if (!editor)
        return;
    if (entry.isEmpty())
        editor->clear();
    else
        QTest::keyClicks(editor, entry.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands its text over once the key has been through it.
    QCoreApplication::processEvents();
}

} // namespace testsupport
