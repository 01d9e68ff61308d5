#pragma once

#include "platform/FtpClient.h"
#include "platform/SharedFiles.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace exchange {

// The upload's FTP settings (application "ZNSENDJVX", section "FTP"): the store system's
// "FtpHostIP", "FtpUserName", "FtpPassword" and "SendDir", and our own keys beside them:
// "FtpPort" (21 when empty), "FtpPassive" ("Y" for passive mode; active otherwise) and
// "FtpTimeout" (seconds, 30 when empty).
struct FtpSettings {
    platform::FtpOptions server;
    QString sendDir;
};
FtpSettings readFtpSettings();

// The folder the purchase-order files are written to: the save folder when one is set, else
// FTPDIR/StoreDD two levels above the program at head office ("JVX"), else ../DAT beside it.
QString workingFolder(const QString& savePath, const QString& menuTitle);

// The purchase-order file of one order: "TABLECSV_PO_H" and its header row, then
// "TABLECSV_PO_I" and its lines, each section only when the order has such rows. Throws what
// a query throws.
QString poFileText(const QString& orderNo);

// Writes the purchase-order file of one order whole, or not at all: a failed query (with a
// quiet "fmZN0218_GenPOFile" record), an order without rows or a failed write (a full disk)
// leave no file of that name, and the failure tells why in the clerk's words.
platform::FileWrite GenPOFile(const QString& workPath, const QString& fileName, const QString& orderNo);

// Moves a sent file from the working folder to the LOG folder beside it. The copy in LOG is
// complete before it replaces an earlier one and before the file leaves the working folder,
// so that a failure leaves the file where it was and the earlier copy as it was.
platform::FileWrite moveToLog(const QString& folder, const QString& fileName);

// Each step of an upload as the clerk reads it, told before the step is taken: the login, the
// change of folder, then "傳送中 2/5 PO….txt" per file.
using UploadStep = std::function<void(const QString& step)>;

// Uploads the listed files from `pvLocalPath` into the server folder "SendDir" over one
// connection. True when every file went up; otherwise the failure message is in `pvRtnMsg`
// and in the general log.
bool SendFileByFTP(const QString& pvLocalPath, const QStringList& parFileName, QString& pvRtnMsg,
                   const UploadStep& step = {});

// What became of one purchase-order file of an upload. One connection takes all files and a
// failure stops it; the next send sends them all again, so each file of a failed send is told
// as failed, whatever went up before the failure.
struct PoFileOutcome {
    QString orderNo;
    QString path; // in the working folder, where it stays until it is moved to LOG
    bool uploaded = false;
    QString failure;
};

// What the FTP send reads from the main window and how it reports back.
struct SendJVXPage {
    QString orderDate; // txtOrderDate
    QString savePath;  // txtSavePath
    QString menuTitle;
    std::function<void(const QString&)> showStatus;     // a result on the status line (DispElaMsg)
    std::function<void(const QString&)> showProgress;   // progress on the status line, quietly
    std::function<void(const PoFileOutcome&)> fileDone; // each file once the upload has ended
    // A send nobody pressed for: failures go to the status line and the log, not a window.
    bool quiet = false;
};

// "FTP傳送總部": the purchase orders of the order date become one file each in the working
// folder, go up to head office and, once all are up, move to the LOG folder beside it.
// At head office itself the files stay where they are written. Each step of the upload is
// shown as progress, and the result, failures included, on the status line. The caller
// keeps its window disabled around the call.
void cmdSendJVX(const SendJVXPage& page);

} // namespace exchange
