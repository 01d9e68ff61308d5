/*
 * Connects to the store database at start-up and prepares it, through the shared db globals gCNT,
 * gDBPwd, gConn and gSQL. It lists and logs unreadable settings files and protects the password
 * files. connectStoreDatabase builds the connection string from the application named in
 * SYS/WQ/APID, adds the password unless one is given, and fills gConn. prepareInStore and
 * batchHeading then query through that connection, so they come after a successful connect;
 * batchHeading skips the query when told there is none.
 */
#include "app/StartUp.h"

#include "app/fdVE3.h"
#include "common/SystemSettings.h"
#include "common/basBase.h"
#include "db/TableChecks.h"
#include "db/basADODB.h"
#include "db/basADODB_params.h"
#include "db/globals.h"
#include "platform/Db.h"
#include "platform/SecretFiles.h"
#include "platform/Settings.h"

namespace app {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The run-time error number of a file the user may not open.
constexpr long PermissionDenied = 70;

// Every settings application start-up or its store-system parameters read.
const QStringList StartUpSettings{QStringLiteral("SYS"), QStringLiteral("WQ_KIT"),    QStringLiteral("RU35"),
                                  QStringLiteral("VE3"), QStringLiteral("ZNSENDJVX"), QStringLiteral("ZOZE")};

// The connection of the application named by SYS/WQ/APID, its password stored scrambled.
void readConfiguredConnection()
{
    // Cleared first, so an empty APID leaves no earlier connection behind and connectStoreDatabase
    // returns an empty result.
    db::gCNT.clear();
    db::gDBPwd.clear();
    const QString apid =
        platform::Settings::get(QStringLiteral("SYS"), QStringLiteral("WQ"), QStringLiteral("APID"));
    if (apid.isEmpty())
        return;
    db::gCNT = platform::Settings::get(QStringLiteral("WQ_KIT"), QStringLiteral("ADOCntStr"), apid);
    db::gDBPwd =
        common::Encrypt(platform::Settings::get(QStringLiteral("WQ_KIT"), QStringLiteral("DBPWD"), apid),
                        common::systemSetting(QStringLiteral("DBPasswordKey")));
}

} // namespace

QString unreadableSettingsText()
{
    QStringList lines;
    // Each start-up application is checked; the text is empty when all can be read, else one line
    // per file, joined by CR LF.
    for (const QString& application : StartUpSettings) {
        if (const std::optional<QString> problem = platform::Settings::readProblem(application))
            lines.append(u"無法讀取設定檔 " + platform::Settings::file(application) + u": " + *problem);
    }
    return lines.join(CrLf);
}

QString refuseUnreadableSettings(const QString& procedureName)
{
    const QString text = unreadableSettingsText();
    // Logged only when a file is unreadable; the caller gets the same text, empty when all is
    // well.
    if (!text.isEmpty())
        common::LogError(procedureName, platform::RuntimeError(PermissionDenied, text));
    return text;
}

QStringList protectPasswordFiles(const QString& procedureName)
{
    QStringList warnings;
    // Each password file that cannot be protected is logged without a window and also returned, so
    // the caller decides how to tell it.
    for (const QString& application : common::passwordSettings()) {
        if (const std::optional<QString> warning =
                platform::protectSecretFile(platform::Settings::file(application))) {
            common::LogErrorQuiet(procedureName, platform::RuntimeError(PermissionDenied, *warning));
            warnings.append(*warning);
        }
    }
    return warnings;
}

QString withDatabasePassword(const QString& connectionString, const QString& password)
{
    // Any Password= already present, in any case and in either form, is kept as given.
    if (connectionString.contains(u"Password=", Qt::CaseInsensitive))
        return connectionString;
    // A string that starts with ".Jet." names no Jet provider.
    if (connectionString.indexOf(u".Jet.", 1, Qt::CaseInsensitive) > 0)
        return connectionString + u";Jet OLEDB:Database Password=" + password + u';';
    return connectionString + u";Password=" + password + u';';
}

StoreConnection connectStoreDatabase()
{
    db::gDateQuote = QStringLiteral("'");
    readConfiguredConnection();
    if (db::gCNT.isEmpty())
        return {};
    db::gCNT = withDatabasePassword(db::gCNT, db::gDBPwd);
    // A successful connection carries no message.
    if (db::basADODB::ConnectADO(db::gCNT, db::gConn))
        return {true, {}};
    // The password never reaches the screen.
    return {false, u"連線失敗!" + CrLf + platform::maskPassword(db::gCNT) + CrLf};
}

InStoreValues prepareInStore()
{
    // The database type is set before InitVE3 and the table checks run on the connection.
    db::basADODB::SetDBType(db::gConn.get());
    fdVE3::InitVE3();
    db::CheckPO_H(*db::gConn);
    db::CheckPO_I(*db::gConn);
    db::gSQL = QStringLiteral("Select Count(*) as TCount from xxCode  Where codeType = 'ProdTime' ");
    platform::Recordset records = db::basADODB::Execute(db::gSQL);
    InStoreValues values;
    // The number of ProdTime codes is the batch count: three codes give "3".
    values.batchCount = QString::number(records.value(QStringLiteral("TCount")).toLongLong());
    values.ftpHostIP = platform::Settings::get(QStringLiteral("ZNSENDJVX"), QStringLiteral("FTP"),
                                               QStringLiteral("FtpHostIP"));
    return values;
}

QString batchHeading(bool dbConnected, int batch)
{
    QString time;
    // A batch's ProdTime description is its heading; with no connection, no code or an empty
    // description, batch 2 is headed "2".
    if (dbConnected && db::basADODB::getCodeDscp(QStringLiteral("ProdTime"), QString::number(batch), time) &&
        !time.isEmpty())
        return time;
    return QString::number(batch);
}

std::optional<QString> storeIDParameter()
{
    QString storeID;
    // No value when the StoreID parameter cannot be read.
    if (db::basADODB::getParamValue(QStringLiteral("StoreID"), storeID))
        return storeID;
    return std::nullopt;
}

} // namespace app
