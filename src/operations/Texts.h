// The texts of the operations on a server's database and of the copy into
// one, kept in one place.
#pragma once

#include <QString>
#include <QStringList>

namespace operations::texts {

// libpq's own ways, in the order a scheduled job is most likely to use them.
inline const QString HowToGivePassword =
    QStringLiteral(" Give it in the file ~/.pgpass (a line host:port:database:user:password), "
                   "in the environment variable PGPASSWORD, or in the address "
                   "(postgresql://user:password@host/database).");

inline QString emptyServerDatabase(const QString& database) {
    return QStringLiteral("the database %1 holds no tables of Tolvane; make them with: "
                          "tolvane-cli --database URL init")
        .arg(database);
}
inline QString foreignServerDatabase(const QString& database) {
    return QStringLiteral("the database %1 holds tables, but not Tolvane's (it has no Sensors "
                          "table)")
        .arg(database);
}
inline QString serverUpgraded(const QString& database, int from, int to) {
    return QStringLiteral("%1 was brought up to date (schema version %2 to %3).")
        .arg(database)
        .arg(from)
        .arg(to);
}

inline QString madeFile(const QString& path) {
    return QStringLiteral("Made the new database file %1").arg(path);
}
inline QString madeServerSchema(const QString& database) {
    return QStringLiteral("Made the tables of a new database in %1").arg(database);
}

// The copy into a server's database.
inline const QString DatabaseCopied = QStringLiteral("database copied");
inline QString copyNeedsServer(const QString& target) {
    return QStringLiteral("copy-from copies into a database on a server (--database "
                          "postgresql://...), not into the file %1")
        .arg(target);
}
inline QString sourceForeign(const QString& path) {
    return QStringLiteral("%1 is a database, but not a Tolvane database (it has no Sensors table); "
                          "nothing was copied")
        .arg(path);
}
inline QString sourceNewer(const QString& path, int version, int known) {
    return QStringLiteral("%1 was written by a newer version of Tolvane (schema version %2; this "
                          "version knows up to %3); nothing was copied")
        .arg(path)
        .arg(version)
        .arg(known);
}
inline QString targetNotEmpty(const QString& target, const QString& why) {
    return QStringLiteral("the database %1 is not empty (%2): copy-from copies only into an "
                          "empty database or one that init has just made; nothing was copied")
        .arg(target, why);
}
inline QString targetHolds(const QString& table, qint64 rows) {
    return QStringLiteral("%1 holds %2 row(s)").arg(table).arg(rows);
}
inline QString targetForeign(const QString& target) {
    return QStringLiteral("the database %1 holds tables, but not Tolvane's; nothing was copied")
        .arg(target);
}
inline QString targetHasTable(const QString& table) {
    return QStringLiteral("it has a table %1 already").arg(table);
}
inline QString extraColumn(const QString& table, const QString& column) {
    return QStringLiteral("the table %1 of the source has a column %2 that this version's "
                          "tables do not have; nothing was copied")
        .arg(table, column);
}
inline QString blobValue(const QString& table, const QString& column) {
    return QStringLiteral("the table %1 holds binary data in its column %2, which no table of "
                          "Tolvane holds; nothing was copied")
        .arg(table, column);
}
inline QString countsDiffer(const QString& table, qint64 source, qint64 target) {
    return QStringLiteral("the copy of %1 holds %2 row(s) where the source holds %3; nothing was "
                          "copied")
        .arg(table)
        .arg(target)
        .arg(source);
}

} // namespace operations::texts
