// Backups of a server's database against the test cluster: what the archive
// holds and restores to, what a failure leaves behind, and what each kind of
// failure is told. Failures the cluster cannot cause come from a stand-in
// pg_dump, a script found first on the program search path.
#include "support/Support.h"

#include "maintenance/ServerBackup.h"
#include "store/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <libpq-fe.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace testing_support;
using store::ServerAddress;

namespace {

const QDate Today(2026, 12, 7);

// The first value of a query's first row; the error when it fails.
QString scalar(const QString& url, const char* sql) {
    std::unique_ptr<PGconn, decltype(&PQfinish)> c(PQconnectdb(url.toUtf8().constData()),
                                                   &PQfinish);
    std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(c.get(), sql), &PQclear);
    const ExecStatusType status = PQresultStatus(r.get());
    if (status == PGRES_COMMAND_OK) return {};
    if (status != PGRES_TUPLES_OK || PQntuples(r.get()) == 0)
        return QString::fromUtf8(PQerrorMessage(c.get()));
    return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
}

// A client program's standard output; fails the test when it fails.
QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": "
                               << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What identifies the sensors and one reading table's rows.
const char* const Content =
    "SELECT (SELECT count(*) || ' ' || md5(string_agg(s::text, ',' ORDER BY InstrumentID)) "
    "FROM Sensors s) || ' / ' || (SELECT count(*) || ' ' || md5(string_agg(r::text, ',' ORDER BY "
    "DateTimeKey)) FROM \"202421001\" r)";

class ServerBackupTest : public PostgresTest {
protected:
    void SetUp() override {
        PostgresTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        address = store::parseServerAddress(url());
        folder = QDir(dir.path()).filePath("MPBXbackup");
        // Two tables, one of them large enough to be dumped in pieces.
        ASSERT_EQ(scalar(url(), "CREATE TABLE Sensors (InstrumentID text PRIMARY KEY, Level text);"
                                "INSERT INTO Sensors VALUES ('202421001', 'L1'), ('202431003', "
                                "'L2 ''north''');"
                                "CREATE TABLE \"202421001\" (DateTimeKey text PRIMARY KEY, "
                                "Channel1 double precision, Note text);"
                                "INSERT INTO \"202421001\" SELECT '202421001 ' || g, g / 7.0, "
                                "CASE WHEN g % 5 = 0 THEN NULL ELSE 'é,\"' || g END "
                                "FROM generate_series(1, 20000) g"),
                  "");
    }
    QString kept() const {
        return QDir(folder).filePath(maintenance::serverBackupFileName(address, Today));
    }
    QStringList filesInFolder() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }
    // The failure a backup ends in, or nothing.
    std::optional<store::Error> failure(const maintenance::ServerDumpSettings& settings = {}) {
        try {
            maintenance::dumpServerDatabase(address, folder, Today, {}, settings);
        } catch (const store::Error& e) {
            return e;
        }
        return std::nullopt;
    }
    // A stand-in pg_dump in a folder of its own, found before the real one.
    QStringList withStandIn(const QByteArray& script, bool alone = false) {
        const QString path = QDir(standIns.path()).filePath("pg_dump");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + script);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QStringList folders{standIns.path()};
        if (!alone) folders += maintenance::clientProgramFolders();
        return folders;
    }

    ServerAddress address;
    QTemporaryDir dir;
    QTemporaryDir standIns;
    QString folder;
};

TEST_F(ServerBackupTest, TheArchiveHoldsEveryRowAndRestoresIntoAFreshDatabase) {
    std::vector<int> steps;
    const QString made = maintenance::dumpServerDatabase(
        address, folder, Today, [&](int percent) { steps.push_back(percent); });
    EXPECT_EQ(made, kept());
    EXPECT_EQ(filesInFolder(), QStringList{QFileInfo(kept()).fileName()});
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), 0);
    EXPECT_EQ(steps.back(), 100);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_GE(steps.size(), 4u) << "progress between start and end";

    const QString pgRestore = maintenance::findPgRestore();
    ASSERT_FALSE(pgRestore.isEmpty());
    const QString contents = run(pgRestore, {"--list", made});
    EXPECT_TRUE(contents.contains("TABLE DATA public sensors")) << contents.toStdString();
    EXPECT_TRUE(contents.contains("TABLE DATA public 202421001")) << contents.toStdString();

    PostgresDatabase restored(*postgresUrl());
    run(pgRestore, {"--no-owner", "--exit-on-error", "--dbname=" + restored.url(), made});
    const QString original = scalar(url(), Content);
    EXPECT_TRUE(original.startsWith("2 ")) << original.toStdString();
    EXPECT_EQ(scalar(restored.url(), Content), original);
}

TEST_F(ServerBackupTest, ALaterBackupReplacesTheDaysAndAFailedOneLeavesItAndNoTemporaryFile) {
    QDir().mkpath(folder);
    // What a killed run left half written.
    const QString left = kept().replace("2026-12-07", "2026-12-01") + ".part";
    QFile(left).open(QIODevice::WriteOnly);
    // Another database's backup under way, its name beginning as this one's.
    const QString others =
        kept().replace("backup_2026-12-07", "backup_2backup_2026-12-07") + ".part";
    QFile(others).open(QIODevice::WriteOnly);
    maintenance::dumpServerDatabase(address, folder, Today);
    EXPECT_EQ(filesInFolder(),
              QStringList({QFileInfo(kept()).fileName(), QFileInfo(others).fileName()}));
    QFile::remove(others);
    const QByteArray first = fileBytes(kept());

    ASSERT_EQ(scalar(url(), "DELETE FROM \"202421001\" WHERE Channel1 > 100"), "");
    maintenance::ServerDumpSettings cancel;
    cancel.cancelled = [] { return true; };
    const auto cancelled = failure(cancel);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->number(), store::code::Interrupt);
    EXPECT_TRUE(cancelled->description().contains("was cancelled")) << cancelled->what();
    EXPECT_EQ(filesInFolder(), QStringList{QFileInfo(kept()).fileName()});
    EXPECT_EQ(fileBytes(kept()), first);

    maintenance::dumpServerDatabase(address, folder, Today);
    EXPECT_NE(fileBytes(kept()), first);
    EXPECT_EQ(filesInFolder(), QStringList{QFileInfo(kept()).fileName()});
}

TEST_F(ServerBackupTest, AServerThatCannotBeReachedIsToldBeforeAnyFileIsMade) {
    const QTemporaryDir noServer;
    const ServerAddress reachable = address;
    address.host = noServer.path();
    auto down = failure();
    ASSERT_TRUE(down);
    EXPECT_EQ(down->number(), store::code::CantOpen);
    EXPECT_TRUE(down->description().contains("is not running")) << down->what();

    address = reachable;
    address.database = "no_such_site";
    const auto missing = failure();
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->description().contains("has no database \"no_such_site\""))
        << missing->what();

    address = store::parseServerAddress(*postgresPasswordUrl());
    address.password = "not-the-password";
    const auto refused = failure();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->number(), store::code::Auth);
    EXPECT_FALSE(refused->description().contains("not-the-password"));
    EXPECT_FALSE(QDir(folder).exists());
}

TEST_F(ServerBackupTest, ThePasswordReachesPgDumpThroughItsEnvironmentOnly) {
    const QString real = maintenance::findPgDump();
    ASSERT_FALSE(real.isEmpty());
    const QString record = QDir(standIns.path()).filePath("record");
    maintenance::ServerDumpSettings settings;
    settings.programFolders =
        withStandIn(QStringLiteral("echo \"$* | $PGPASSWORD\" >> '%1'\nexec '%2' \"$@\"\n")
                        .arg(record, real)
                        .toUtf8());
    ASSERT_EQ(scalar(url(), "GRANT SELECT ON ALL TABLES IN SCHEMA public TO tolvane_password"), "");
    address = store::parseServerAddress(withDatabaseName(*postgresPasswordUrl(), database->name()));
    address.password = postgresPassword();
    const auto failed = failure(settings);
    ASSERT_FALSE(failed) << failed->what();
    const QStringList calls = QString::fromUtf8(fileBytes(record))
                                  .split('\n', Qt::SkipEmptyParts)
                                  .filter("--format=custom");
    ASSERT_EQ(calls.size(), 1);
    for (const QString& call : calls) {
        const QString arguments = call.section(" | ", 0, 0);
        EXPECT_FALSE(arguments.contains(postgresPassword())) << call.toStdString();
        EXPECT_EQ(call.section(" | ", 1), postgresPassword()) << call.toStdString();
    }
    EXPECT_TRUE(QFile::exists(kept()));
}

TEST_F(ServerBackupTest, MissingClientProgramsSayWhatToInstall) {
    const QTemporaryDir empty;
    EXPECT_EQ(maintenance::findPgDump({empty.path()}), "");
    EXPECT_EQ(maintenance::findPgRestore({empty.path()}), "");
    maintenance::ServerDumpSettings settings;
    settings.programFolders = {empty.path()};
    const auto missing = failure(settings);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->number(), store::code::NotFound);
    EXPECT_TRUE(missing->description().startsWith("pg_dump, the PostgreSQL client program"));
    EXPECT_TRUE(missing->description().contains("install the package postgresql-client"));
    EXPECT_TRUE(
        missing->description().contains("elsewhere install the PostgreSQL client programs"));

    // A file of that name that cannot be run is no pg_dump; the next folder's is.
    QFile plain(QDir(empty.path()).filePath("pg_dump"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QStringList folders = withStandIn("exit 0\n", true);
    EXPECT_EQ(maintenance::findPgDump(QStringList{empty.path()} + folders),
              QDir(standIns.path()).filePath("pg_dump"));
}

struct StandIn {
    const char* name;
    const char* script; // after #!/bin/sh; --version is answered by each
    bool alone;         // no real client programs after it
    int code;
    const char* says;
};

void PrintTo(const StandIn& s, std::ostream* os) {
    *os << s.name;
}

class ServerBackupFailureTest : public ServerBackupTest,
                                public ::testing::WithParamInterface<StandIn> {};

TEST_P(ServerBackupFailureTest, IsToldInPlainWordsAndLeavesTheEarlierBackup) {
    QDir().mkpath(folder);
    {
        QFile earlier(kept());
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("the morning's backup");
    }
    maintenance::ServerDumpSettings settings;
    settings.programFolders = withStandIn(GetParam().script, GetParam().alone);
    const auto failed = failure(settings);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->number(), GetParam().code) << failed->what();
    EXPECT_TRUE(failed->description().contains(QString::fromUtf8(GetParam().says)))
        << failed->what();
    EXPECT_EQ(filesInFolder(), QStringList{QFileInfo(kept()).fileName()});
    EXPECT_EQ(fileBytes(kept()), "the morning's backup");
}

// Writes its arguments' --file and fails or succeeds as the case says.
#define STAND_IN(body)                                                                             \
    "if [ \"$1\" = --version ]; then echo 'pg_dump (PostgreSQL) 99.1'; exit 0; fi\n"               \
    "for a in \"$@\"; do case $a in --file=*) f=${a#--file=};; esac; done\n"                       \
    "echo partial > \"$f\"\n" body

INSTANTIATE_TEST_SUITE_P(
    StandIns, ServerBackupFailureTest,
    ::testing::Values(
        StandIn{"Older", "echo 'pg_dump (PostgreSQL) 9.6.24'\n", true, store::code::Misuse,
                "The pg_dump installed here (version 9.6.24) is older than the database server "
                "(version 15"},
        StandIn{"DiskFull",
                STAND_IN("echo 'pg_dump: error: could not write to output file: No space left on "
                         "device' >&2; exit 1\n"),
                false, store::code::Full, "is full. Make room there"},
        StandIn{"Locked",
                STAND_IN("echo 'pg_dump: error: query failed: ERROR:  canceling statement due to "
                         "lock timeout' >&2; exit 1\n"),
                false, store::code::Busy, "holds locked"},
        StandIn{"Dropped",
                STAND_IN("echo 'pg_dump: error: Dumping the contents of table \"x\" failed: "
                         "PQgetResult() failed.' >&2\necho 'pg_dump: detail: Error message from "
                         "server: server closed the connection unexpectedly' >&2; exit 1\n"),
                false, store::code::CantOpen, "was lost"},
        StandIn{"Other",
                STAND_IN("echo 'pg_dump: dumping contents of table \"public.sensors\"' >&2\n"
                         "echo 'pg_dump: error: query failed: ERROR:  permission denied for table "
                         "sensors' >&2; exit 1\n"),
                false, store::code::Error, "pg_dump could not back up t_"},
        StandIn{"Unreadable", STAND_IN("exit 0\n"), false, store::code::Corrupt,
                "pg_restore cannot read it back"}),
    [](const ::testing::TestParamInfo<StandIn>& p) { return std::string(p.param.name); });

TEST(ServerBackupNamesTest, TheFileIsNamedAfterTheDatabaseAsTheFileBackupsAre) {
    ServerAddress a;
    a.database = QStringLiteral("Mine B");
    EXPECT_EQ(maintenance::serverBackupFileName(a, Today), "Mine Bbackup_2026-12-07.dump");
    a.database = QStringLiteral("a/b\\c:d*e?\"f<g>h|i\tj");
    EXPECT_EQ(maintenance::serverBackupFileName(a, Today),
              "a_b_c_d_e__f_g_h_i_jbackup_2026-12-07.dump");
    a.database.clear();
    a.user = QStringLiteral("eng");
    EXPECT_EQ(maintenance::serverBackupFileName(a, Today), "engbackup_2026-12-07.dump");
}

TEST(ServerBackupNamesTest, ARestoreIsReferredToTheAdministratorWithWhatToRestoreFrom) {
    const ServerAddress a =
        store::parseServerAddress("postgresql://eng:secret@db.mine.local:5433/site");
    const QString text = maintenance::serverRestoreRefusal(a);
    for (const char* part : {"the database site", "db.mine.local:5433", "administrator",
                             "\"sitebackup_yyyy-mm-dd.dump\"", "pg_restore"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << " in " << text.toStdString();
    EXPECT_FALSE(text.contains("secret")) << text.toStdString();
}

} // namespace
