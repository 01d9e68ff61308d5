#pragma once

#include <QProgressDialog>

namespace reports {

// The progress of work done in steps on the GUI thread: each step moves the bar, repaints and
// lets the clerk's cancel through, which stops the work at the next step (a step that is one
// database query runs to its end).
class StepProgress {
public:
    StepProgress(QWidget* parent, const QString& label);

    // Told the steps done of all; false once the clerk has cancelled.
    bool operator()(int done, int total);

private:
    QProgressDialog m_dialog;
};

} // namespace reports
