#pragma once

#include "reports/PreviewWindow.h"

namespace reports {

// The receipt-printer preview: shown modally, no buffer and no save button.
class frmVSPBlank : public PreviewWindow {
    Q_OBJECT
public:
    // The one window, loaded on first use.
    static frmVSPBlank& instance();

    // After EndDoc: shows the document and waits until the clerk leaves the window.
    int exec() override;

private:
    frmVSPBlank();
    void Form_Load();
};

} // namespace reports
