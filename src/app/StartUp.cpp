#include "app/StartUp.h"

#include "app/fdVE3.h"
#include "common/SystemSettings.h"
#include "common/basBase.h"
#include "db/TableChecks.h"
#include "db/basADODB.h"
#include "db/basADODB_params.h"
#include "db/globals.h"
#include "platform/Db.h"
#include "platform/Settings.h"

namespace app {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The connection of the application named by SYS/WQ/APID, its password stored scrambled.
void readConfiguredConnection()
{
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

QString withDatabasePassword(const QString& connectionString, const QString& password)
{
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
    if (db::basADODB::ConnectADO(db::gCNT, db::gConn))
        return {true, {}};
    // The password never reaches the screen.
    return {false, u"連線失敗!" + CrLf + platform::maskPassword(db::gCNT) + CrLf};
}

InStoreValues prepareInStore()
{
    db::basADODB::SetDBType(db::gConn.get());
    fdVE3::InitVE3();
    db::CheckPO_H(*db::gConn);
    db::CheckPO_I(*db::gConn);
    db::gSQL = QStringLiteral("Select Count(*) as TCount from xxCode  Where codeType = 'ProdTime' ");
    platform::Recordset records = db::basADODB::Execute(db::gSQL);
    InStoreValues values;
    values.batchCount = QString::number(records.value(QStringLiteral("TCount")).toLongLong());
    values.ftpHostIP = platform::Settings::get(QStringLiteral("ZNSENDJVX"), QStringLiteral("FTP"),
                                               QStringLiteral("FtpHostIP"));
    return values;
}

QString batchHeading(bool dbConnected, int batch)
{
    QString time;
    if (dbConnected && db::basADODB::getCodeDscp(QStringLiteral("ProdTime"), QString::number(batch), time) &&
        !time.isEmpty())
        return time;
    return QString::number(batch);
}

std::optional<QString> storeIDParameter()
{
    QString storeID;
    if (db::basADODB::getParamValue(QStringLiteral("StoreID"), storeID))
        return storeID;
    return std::nullopt;
}

} // namespace app
