#include "exchange/SendJVX.h"

#include "common/ClerkWindows.h"
#include "common/basBase.h"
#include "db/basADODB.h"
#include "db/globals.h"
#include "platform/AnsiCodec.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>

namespace exchange {

namespace {

constexpr int DefaultFtpPort = 21;
constexpr int DefaultTimeoutSeconds = 30;
const QString HeadOfficeTitle = QStringLiteral("JVX");
const QString MessageTitle = QStringLiteral("訊息視窗");

QString ftpSetting(const QString& key)
{
    return platform::Settings::get(QStringLiteral("ZNSENDJVX"), QStringLiteral("FTP"), key);
}

// An empty value takes the default; anything else must be a whole number in range, and a
// port that is not one makes the login fail rather than reach some other port.
int numberSetting(const QString& key, int defaultValue, int lowest, int highest, int invalid)
{
    const QString text = ftpSetting(key).trimmed();
    if (text.isEmpty())
        return defaultValue;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= lowest && value <= highest ? value : invalid;
}

void showInformation(const QString& message)
{
    common::clerk().sureShowMsg(message, MessageTitle, QStringLiteral("N"), nullptr, QStringLiteral("確定"),
                                QStringLiteral("取消"), false);
}

// The orders of the day that head office receives: the store's own purchase orders.
QStringList ordersOf(const QString& orderDate)
{
    db::gSQL = u"Select orderno from po_h "_qs + u" where shipdate = " + db::basADODB::QuotDate(orderDate) +
               u"   And OrderType = '1' " + u"   And PayType = 'SO' ";
    QStringList orderNos;
    for (platform::Recordset records = db::basADODB::Execute(db::gSQL); !records.eof(); records.moveNext())
        orderNos << db::basADODB::fieldText(records.value(QStringLiteral("orderno")));
    return orderNos;
}

// The file name is made from an order number out of the database; one that holds a path
// separator would write outside the working folder.
bool staysInFolder(const QString& fileName)
{
    return !fileName.contains(u'/') && !fileName.contains(u'\\') && !fileName.contains(QChar(0));
}

QString progressText(int number, int count, const QString& fileName)
{
    return QStringLiteral("傳送中 %1/%2 %3").arg(number).arg(count).arg(fileName);
}

// The result on the status line and, when it is not plain success, in the window as well.
void tellResult(const SendJVXPage& page, const QString& message, bool success)
{
    common::gMsgText = message;
    if (page.showStatus)
        page.showStatus(common::gMsgText);
    if (!success && !page.quiet)
        showInformation(common::gMsgText);
}

// At head office the files are the upload: they stay where head office reads them, and the
// clerk hears that nothing went over FTP.
QString headOfficeFilesText(const QString& folder)
{
    return u"總部作業,訂單檔不上傳FTP,已存放於:" + QDir::cleanPath(folder);
}

} // namespace

FtpSettings readFtpSettings()
{
    FtpSettings settings;
    settings.server.host = ftpSetting(QStringLiteral("FtpHostIP")).trimmed();
    settings.server.port = numberSetting(QStringLiteral("FtpPort"), DefaultFtpPort, 1, 65535, -1);
    settings.server.user = ftpSetting(QStringLiteral("FtpUserName"));
    settings.server.password = ftpSetting(QStringLiteral("FtpPassword"));
    settings.server.passive = ftpSetting(QStringLiteral("FtpPassive")).trimmed().toUpper() == u"Y";
    settings.server.timeoutSeconds =
        numberSetting(QStringLiteral("FtpTimeout"), DefaultTimeoutSeconds, 1, 3600, DefaultTimeoutSeconds);
    settings.sendDir = ftpSetting(QStringLiteral("SendDir"));
    return settings;
}

QString workingFolder(const QString& savePath, const QString& menuTitle)
{
    const QString folder = savePath.trimmed();
    if (!folder.isEmpty())
        return folder;
    if (menuTitle == HeadOfficeTitle)
        return platform::programFolder() + u"/../../FTPDIR/StoreDD";
    return platform::programFolder() + u"/../DAT";
}

QString poFileText(const QString& orderNo)
{
    db::gSQL = u"Select SourceID , OrderType , OrderNo , OrderDate , AreaCode , "_qs +
               u"CustName , VIPNo , Addr , TEL1 , TEL2 , UBNo , INVCustName , INVType , " +
               u"PayType  , ShipDate , ShipTime  , ShipCustName , ShipAddr , ShipTerm ,  ShipTEL1 ," +
               u"ShipTEL2 , Discount , MiscAmt , PayedAmt , Amt  ,INVMark , ClearMark , Status , Remark ," +
               u"POSID , UserID , UpdUserID ,StoreID , FileDate , UpdDate  From PO_H" + u" WHERE OrderNo = " +
               db::basADODB::QuotStr(orderNo);
    platform::Recordset header = db::basADODB::Execute(db::gSQL);
    QString text;
    if (!header.eof())
        text += common::textLine(QStringLiteral("TABLECSV_PO_H")) + db::basADODB::csvText(header);
    db::gSQL = u"Select RNo, SourceID , OrderType , OrderNo ,"_qs +
               u"OrderDate , AreaCode , ShipDate , ShipTime , " +
               u"PayType , ListNo , TypeNo , TypeName , ItemName ," +
               u"Price , PriceType , PriceCap , Qty , Amt , KPType ," +
               u"ItemType , ItemCode , DelMark , Remark , POSID ," +
               u"UserID , UpdUserID , StoreID , FileDate , UpdDate  From PO_I" + u" Where OrderNo = " +
               db::basADODB::QuotStr(orderNo) + u" Order by Rno  ";
    platform::Recordset lines = db::basADODB::Execute(db::gSQL);
    if (!lines.eof())
        text += common::textLine(QStringLiteral("TABLECSV_PO_I")) + db::basADODB::csvText(lines);
    return text;
}

platform::FileWrite GenPOFile(const QString& workPath, const QString& fileName, const QString& orderNo)
{
    // The whole file is read from the database before a byte is written: a query that fails
    // half-way leaves no file with the header and without the lines.
    QString text;
    const std::optional<platform::RuntimeError> error = common::TrapError(
        QStringLiteral("fmZN0218_GenPOFile"), [&] { text = poFileText(orderNo); },
        common::ErrorWriter::Quiet);
    if (error)
        return {u"無法產生檔案" + fileName + u": " + error->description()};
    if (text.isEmpty())
        return {u"無法產生檔案" + fileName + u": 訂單沒有資料"};
    return platform::replaceWhole(common::pathAddSep(workPath, QStringLiteral("/")) + fileName,
                                  platform::toAnsi(text));
}

platform::FileWrite moveToLog(const QString& folder, const QString& fileName)
{
    const QString source = common::pathAddSep(folder, QStringLiteral("/")) + fileName;
    QFile sent(source);
    if (!sent.open(QIODevice::ReadOnly))
        return {u"無法讀取 " + source + u": " + sent.errorString()};
    const QByteArray bytes = sent.readAll();
    if (sent.error() != QFileDevice::NoError)
        return {u"無法讀取 " + source + u": " + sent.errorString()};
    sent.close();
    if (platform::FileWrite copied = platform::replaceWhole(folder + u"/../LOG/" + fileName, bytes);
        !copied.ok())
        return copied;
    if (!sent.remove())
        return {u"無法刪除 " + source + u": " + sent.errorString()};
    return {};
}

bool SendFileByFTP(const QString& pvLocalPath, const QStringList& parFileName, QString& pvRtnMsg,
                   const UploadStep& step)
{
    bool result = false;
    common::Trap(QStringLiteral("ZNFTPSend"), [&] {
        const FtpSettings settings = readFtpSettings();
        const auto tell = [&step](const QString& text) {
            if (step)
                step(text);
        };
        const QString account = settings.server.host + u'/' + settings.server.user;
        platform::FtpClient ftp;
        // Each step is told before it is taken, so that a step that hangs is the one shown.
        const auto upload = [&]() -> QString {
            if (!ftp.isOpen())
                return QStringLiteral("無法開啟連線");
            tell(u"登入FTP: " + account);
            if (!ftp.login(settings.server).ok())
                return u"無法登入FTP:" + account;
            tell(u"切換上傳目錄: " + settings.sendDir);
            if (!ftp.changeDir(settings.sendDir).ok())
                return u"無法CD到上傳目錄:" + settings.sendDir;
            const QString folder = common::pathAddSep(pvLocalPath, QStringLiteral("/"));
            for (int i = 0; i < parFileName.size(); ++i) {
                tell(progressText(i + 1, int(parFileName.size()), parFileName[i]));
                const platform::FtpStatus put = ftp.put(folder + parFileName[i], parFileName[i]);
                if (put.renameRefused())
                    return u"FTP伺服器不允許更名, 檔案未傳送完成:" + parFileName[i];
                if (!put.ok())
                    return u"無法存取檔案" + parFileName[i];
            }
            return {};
        };
        const QString failure = upload();
        if (!failure.isEmpty()) {
            common::WriteLog(failure);
            pvRtnMsg = failure;
            return;
        }
        result = true;
    });
    return result;
}

void cmdSendJVX(const SendJVXPage& page)
{
    QStringList orderNos;
    QString folder;
    common::Trap(QStringLiteral("fmZOZE_cmdSendJVX_Click"), [&] {
        // As for a save: a connection the server dropped since the last read is opened again.
        db::conn().reopenIfLost();
        const QStringList found = ordersOf(page.orderDate.trimmed());
        if (found.isEmpty())
            return;
        folder = workingFolder(page.savePath, page.menuTitle);
        // Head office's own folder is this program's to make, as the store's DAT is the package's.
        if (page.menuTitle == HeadOfficeTitle && page.savePath.trimmed().isEmpty())
            QDir().mkpath(folder);
        if (!common::FolderExists(folder)) {
            common::gMsgText = u"檔案轉出目錄不存在:" + folder;
            if (!page.quiet)
                showInformation(common::gMsgText);
            common::WriteLog(common::gMsgText);
            return;
        }
        orderNos = found;
    });
    if (orderNos.isEmpty())
        return;

    // From here on one order's failure does not stop the others.
    QStringList fileNames;
    QStringList filedOrderNos;
    QStringList notWritten;
    const QString prefix = common::pathAddSep(folder, QStringLiteral("/"));
    for (const QString& orderNo : orderNos) {
        const QString fileName = u"PO" + orderNo + u".txt";
        if (!staysInFolder(fileName)) {
            common::gMsgText = u"訂單號碼含有路徑字元, 不產生檔案:" + orderNo;
            if (!page.quiet)
                showInformation(common::gMsgText);
            common::WriteLog(common::gMsgText);
            continue;
        }
        QFile::remove(prefix + fileName);
        if (const platform::FileWrite written = GenPOFile(folder, fileName, orderNo); !written.ok()) {
            notWritten << written.failure;
            if (page.fileDone && page.menuTitle != HeadOfficeTitle)
                page.fileDone({orderNo, prefix + fileName, false, written.failure});
            continue;
        }
        fileNames << fileName;
        filedOrderNos << orderNo;
    }
    // A file that could not be written whole is not sent: head office would take what is
    // there for the whole order.
    const QString writeFailure =
        notWritten.isEmpty() ? QString() : u"以下檔案無法產生, 未傳送:\r\n"_qs + notWritten.join(u"\r\n"_qs);
    if (!writeFailure.isEmpty())
        common::WriteLog(writeFailure);
    if (fileNames.isEmpty()) {
        if (!writeFailure.isEmpty())
            tellResult(page, writeFailure, false);
        return;
    }
    if (page.menuTitle == HeadOfficeTitle) {
        const QString kept = headOfficeFilesText(folder);
        return writeFailure.isEmpty() ? tellResult(page, kept, true)
                                      : tellResult(page, writeFailure + u"\r\n" + kept, false);
    }

    common::gMsgText.clear();
    QString failure;
    const bool uploaded = SendFileByFTP(folder, fileNames, failure, page.showProgress);
    if (page.fileDone) {
        for (qsizetype i = 0; i < fileNames.size(); ++i)
            page.fileDone({filedOrderNos[i], prefix + fileNames[i], uploaded, failure});
    }
    QStringList messages;
    if (!writeFailure.isEmpty())
        messages << writeFailure;
    if (!uploaded) {
        messages << failure;
        return tellResult(page, messages.join(u"\r\n"_qs), false);
    }
    QStringList stayed;
    for (const QString& fileName : fileNames) {
        if (const platform::FileWrite moved = moveToLog(folder, fileName); !moved.ok()) {
            stayed << fileName;
            common::WriteLog(moved.failure);
        }
    }
    if (messages.isEmpty() && stayed.isEmpty())
        return tellResult(page, QStringLiteral("檔案傳送完畢"), true);
    if (!writeFailure.isEmpty())
        messages << u"其餘檔案已傳送"_qs;
    // Sent but still in the working folder: the next send of the day would send them again.
    if (!stayed.isEmpty()) {
        const QString message = u"檔案已傳送, 但以下檔案無法移到LOG目錄:\r\n"_qs + stayed.join(u"\r\n"_qs);
        common::WriteLog(message);
        messages << message;
    }
    tellResult(page, messages.join(u"\r\n"_qs), false);
}

} // namespace exchange
