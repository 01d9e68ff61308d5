/*
 * Wraps a window-modal QProgressDialog as a step callback: each call sets the range to 0..total
 * and the value to done, and says whether the clerk has cancelled.
 */
#include "reports/StepProgress.h"

namespace reports {

namespace {
// Short work ends before the window would only flash.
constexpr int ShowAfterMs = 300;
} // namespace

StepProgress::StepProgress(QWidget* parent, const QString& label)
    : m_dialog(label, QStringLiteral("取消"), 0, 1, parent)
{
    m_dialog.setObjectName(QStringLiteral("dlgProgress"));
    m_dialog.setWindowTitle(label);
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setMinimumDuration(ShowAfterMs);
    m_dialog.setAutoReset(false);
}

bool StepProgress::operator()(int done, int total)
{
    m_dialog.setMaximum(total);
    m_dialog.setValue(done);
    return !m_dialog.wasCanceled();
}

} // namespace reports
