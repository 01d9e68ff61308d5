/*
 * A single modal preview window that uses only the base preview defaults and sets no page hooks.
 * Its exec shows the current document, then blocks until the window is closed.
 */
#include "reports/frmVSPBlank.h"

#include "common/basBase.h"

namespace reports {

frmVSPBlank& frmVSPBlank::instance()
{
    // The window is created on the first call and reused after that.
    static frmVSPBlank* window = new frmVSPBlank;
    return *window;
}

frmVSPBlank::frmVSPBlank()
    : PreviewWindow(QStringLiteral("frmVSPBlank"))
{
    Form_Load();
}

void frmVSPBlank::Form_Load()
{
    common::Trap(
        QStringLiteral("Form_Load"),
        [&] {
            setWindowTitle(QStringLiteral("報表預覽畫面"));
            applyPreviewDefaults();
        },
        common::ErrorWriter::Ask);
}

int frmVSPBlank::exec()
{
    showDocument();
    return PreviewWindow::exec();
}

} // namespace reports
