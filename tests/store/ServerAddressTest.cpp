// Server addresses: what is taken for one, what a typo is told, what survives a
// round trip, and libpq's connection failures in plain words, against the
// test cluster where a real failure can be had.
#include "support/Support.h"

#include "store/Error.h"
#include "store/ServerAddress.h"

#include <QDir>
#include <QFile>

#include <libpq-fe.h>

#include <memory>
#include <ostream>

using namespace testing_support;
using store::ServerAddress;

namespace {

// The message parseServerAddress throws; empty when it parses.
QString refusal(const QString& url) {
    try {
        store::parseServerAddress(url);
    } catch (const store::Error& e) {
        EXPECT_EQ(e.number(), store::code::Misuse);
        return e.description();
    }
    return {};
}

// The plain-words failure of a real connection attempt to address.
QString failureOf(const ServerAddress& address) {
    std::unique_ptr<PGconn, decltype(&PQfinish)> c(
        PQconnectdb(store::serverUrl(address, true).toUtf8().constData()), &PQfinish);
    if (PQstatus(c.get()) == CONNECTION_OK) return QStringLiteral("(connected)");
    return store::connectionFailureText(QString::fromUtf8(PQerrorMessage(c.get())), address);
}

TEST(ServerAddressTest, OnlyPostgresqlUrisAreServersEverythingElseIsAFile) {
    for (const char* server :
         {"postgresql://me@host/site", "  POSTGRES://host\n", "PostgreSQL:///site", "postgres://"})
        EXPECT_TRUE(store::isServerAddress(QString::fromUtf8(server))) << server;
    for (const char* file :
         {"/home/me/TolvaneMPBX.mdb", "C:/Mine/postgresql://x.mdb", "postgresql:/host/site",
          "postgresqlx://host", "mysql://host/site", "host=db dbname=site", ""})
        EXPECT_FALSE(store::isServerAddress(QString::fromUtf8(file))) << file;
}

TEST(ServerAddressTest, TakesTheUriApartKeepingItsOtherSettings) {
    const ServerAddress a =
        store::parseServerAddress(" POSTGRESQL://eng%40mine:s%3Acret@db.mine.local:5433/site%20B"
                                  "?sslmode=require&application_name=Tolvane%20desk ");
    EXPECT_EQ(a.host, "db.mine.local");
    EXPECT_EQ(a.port, 5433);
    EXPECT_EQ(a.database, "site B");
    EXPECT_EQ(a.user, "eng@mine");
    EXPECT_EQ(a.password, "s:cret");
    EXPECT_TRUE(a.options.contains("sslmode=require")) << a.options.toStdString();
    EXPECT_TRUE(a.options.contains("application_name=Tolvane%20desk")) << a.options.toStdString();

    // No host: libpq's default socket; no port: libpq's default.
    const ServerAddress local = store::parseServerAddress("postgres:///site");
    EXPECT_EQ(local.host, "");
    EXPECT_EQ(local.port, 0);
    EXPECT_EQ(local.database, "site");
    EXPECT_EQ(store::displayName(local), "site on this computer");
}

TEST(ServerAddressTest, EveryPartSurvivesARoundTripAndThePasswordOnlyWhenAsked) {
    ServerAddress a;
    a.host = QStringLiteral("/tmp/x y");
    a.port = 30429;
    a.database = QStringLiteral("Mine/B ?&=%#");
    a.user = QStringLiteral("eng:one@mine");
    a.password = QStringLiteral("p@ss:w/rd?&% é");
    a.options = QStringLiteral("connect_timeout=7&application_name=a%26b");
    for (const QString& host :
         {QStringLiteral("/tmp/x y"), QStringLiteral("db.mine.local"), QStringLiteral("::1"),
          QStringLiteral("fe80::1%eth0"), QStringLiteral("")}) {
        a.host = host;
        const QString url = store::serverUrl(a, true);
        const ServerAddress back = store::parseServerAddress(url);
        EXPECT_EQ(back.host, a.host) << url.toStdString();
        EXPECT_EQ(back.port, a.port) << url.toStdString();
        EXPECT_EQ(back.database, a.database) << url.toStdString();
        EXPECT_EQ(back.user, a.user) << url.toStdString();
        EXPECT_EQ(back.password, a.password) << url.toStdString();
        EXPECT_EQ(back.options, a.options) << url.toStdString();

        const QString withoutPassword = store::serverUrl(a);
        EXPECT_EQ(store::parseServerAddress(withoutPassword).password, "");
        EXPECT_FALSE(withoutPassword.contains("p%40ss")) << withoutPassword.toStdString();
        EXPECT_FALSE(store::displayName(a).contains("p@ss"));
    }
}

TEST(ServerAddressTest, DisplayNameSaysDatabaseServerAndUser) {
    ServerAddress a;
    a.host = QStringLiteral("host");
    a.port = 5432;
    a.database = QStringLiteral("site");
    a.user = QStringLiteral("user");
    a.password = QStringLiteral("secret");
    EXPECT_EQ(store::displayName(a), "site on host:5432 as user");
    a.host = QStringLiteral("fe80::1");
    EXPECT_EQ(store::displayName(a), "site on [fe80::1]:5432 as user");
    a.host = QStringLiteral("/run/postgresql");
    a.user.clear();
    EXPECT_EQ(store::displayName(a), "site on the socket folder /run/postgresql (port 5432)");
}

struct Typo {
    const char* url;
    const char* says; // part of the plain message
    bool libpqText;   // libpq's own message in brackets at the end
};

void PrintTo(const Typo& t, std::ostream* os) {
    *os << t.url;
}

class ServerAddressTypoTest : public ::testing::TestWithParam<Typo> {};

TEST_P(ServerAddressTypoTest, IsRefusedInPlainWordsQuotingTheAddressWithoutItsPassword) {
    const Typo& typo = GetParam();
    const QString message = refusal(QString::fromUtf8(typo.url));
    ASSERT_FALSE(message.isEmpty()) << typo.url << " was taken";
    EXPECT_TRUE(message.contains(QString::fromUtf8(typo.says))) << message.toStdString();
    EXPECT_EQ(message.contains("(libpq: "), typo.libpqText) << message.toStdString();
    EXPECT_FALSE(message.contains("secret")) << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Typos, ServerAddressTypoTest,
    ::testing::Values(
        Typo{"postgresql://me@host:54x2/site",
             "The server address \"postgresql://me@host:54x2/site\" has a port that is not a "
             "number (\"54x2\").",
             false},
        Typo{"postgresql://me:secret@host:54x2/site",
             "The server address \"postgresql://me:****@host:54x2/site\" has a port", false},
        Typo{"postgresql://me@host/site?port=99999", "has a port outside 1 to 65535 (\"99999\")",
             false},
        Typo{"postgresql://me@host/site?sslmod=require",
             "has a setting that the connection does not know (\"sslmod\")", true},
        Typo{"postgresql://me@host/site?password=secret&sslmod=require", "(\"sslmod\")", true},
        Typo{"postgresql://me@host/site?sslmode",
             "has a setting without \"=\" and a value "
             "(\"sslmode\")",
             true},
        Typo{"postgresql://me@host/si%zzte", "that is not followed by two hexadecimal digits",
             true},
        Typo{"postgresql://me:secret%zz@host/site", "(in \"****\")", true},
        Typo{"postgresql://me@host/si%00te", "(in \"si%00te\")", true},
        Typo{"postgresql://me@[::1/site", "IPv6 host address without its closing \"]\"", true},
        Typo{"postgresql://me@db1,db2/site", "names more than one server (\"db1,db2\")", false},
        Typo{"mysql://me:secret@host/site",
             "The database location \"mysql://me:****@host/site\" is not a server address", false},
        Typo{"host=db dbname=site", "is not a server address", false}));

TEST(ServerAddressTest, LibpqFailuresTheClusterCannotCauseAreToldInPlainWords) {
    const ServerAddress a = store::parseServerAddress("postgresql://eng@db.mine.local:5432/site");
    const struct {
        const char* libpq;
        const char* says;
    } cases[] = {
        {"could not translate host name \"db.mine.local\" to address: Name or service not known\n",
         "The server name \"db.mine.local\" is not known"},
        {"connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  sorry, too many clients "
         "already\n",
         "has as many connections open as it allows"},
        {"connection to server at \"10.0.0.5\", port 5432 failed: server does not support SSL, "
         "but SSL was required\n",
         "disagree on an encrypted (SSL) connection"},
        {"connection to server at \"10.0.0.5\", port 5432 failed: timeout expired\n",
         "at db.mine.local:5432 did not answer in time"},
        {"connection to server at \"10.0.0.5\", port 5432 failed: Connection refused\n\tIs the "
         "server running on that host and accepting TCP/IP connections?\n",
         "at db.mine.local:5432 is not running or does not accept connections"},
        {"connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  no pg_hba.conf entry "
         "for host \"10.0.0.9\", user \"eng\", database \"site\", no encryption\n",
         "does not let this user connect"},
        {"something libpq never said before\n",
         "The connection to the database server at db.mine.local:5432 failed."},
    };
    for (const auto& c : cases) {
        const QString text = store::connectionFailureText(QString::fromUtf8(c.libpq), a);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
        // libpq's text, on one line, closes the message.
        EXPECT_TRUE(text.endsWith(" (libpq: " + QString::fromUtf8(c.libpq).simplified() + ")"))
            << text.toStdString();
    }
}

// Real failures of the test cluster.
class ServerConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        TOLVANE_REQUIRE_POSTGRES();
        cluster = store::parseServerAddress(*postgresUrl());
        passwordRole = store::parseServerAddress(*postgresPasswordUrl());
    }
    ServerAddress cluster;
    ServerAddress passwordRole;
};

TEST_F(ServerConnectionTest, AServerThatIsDownIsNamedWithItsSocketFolder) {
    const QTemporaryDir noServer;
    ServerAddress down = cluster;
    down.host = noServer.path();
    const QString text = failureOf(down);
    EXPECT_TRUE(text.startsWith("The database server at the socket folder " + noServer.path() +
                                QStringLiteral(" (port %1) is not running").arg(cluster.port)))
        << text.toStdString();
    EXPECT_TRUE(text.contains("(libpq: ")) << text.toStdString();
    EXPECT_FALSE(store::passwordNeeded(down));
}

TEST_F(ServerConnectionTest, AMissingDatabaseOrUserIsNamed) {
    ServerAddress a = cluster;
    a.database = QStringLiteral("no_such_site");
    EXPECT_TRUE(failureOf(a).contains("has no database \"no_such_site\""))
        << failureOf(a).toStdString();
    a = cluster;
    a.user = QStringLiteral("nobody_here");
    EXPECT_TRUE(failureOf(a).contains("has no user \"nobody_here\"")) << failureOf(a).toStdString();
}

TEST_F(ServerConnectionTest, APasswordIsAskedOnlyWhenTheServerWantsOneAndNothingGivesIt) {
    // Trusted: nothing to ask.
    EXPECT_FALSE(store::passwordNeeded(cluster));
    EXPECT_EQ(failureOf(cluster), "(connected)");

    ServerAddress a = passwordRole;
    EXPECT_TRUE(store::passwordNeeded(a));
    EXPECT_TRUE(failureOf(a).contains("needs a password for the user \"tolvane_password\", and "
                                      "none was given"))
        << failureOf(a).toStdString();

    a.password = QStringLiteral("not-the-password");
    EXPECT_FALSE(store::passwordNeeded(a)); // given: the connection tells whether it is right
    EXPECT_TRUE(failureOf(a).contains("refused the password of the user \"tolvane_password\""))
        << failureOf(a).toStdString();

    a.password = postgresPassword();
    EXPECT_EQ(failureOf(a), "(connected)");

    // A password file that answers for the role: nothing to ask, and nothing
    // of ours written into it.
    const QTemporaryDir home;
    const QString passFile = QDir(home.path()).filePath("pgpass");
    const QByteArray line = "*:*:*:tolvane_password:" + postgresPassword().toUtf8() + "\n";
    {
        QFile f(passFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(line);
    }
    QFile::setPermissions(passFile, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = qgetenv("PGPASSFILE");
    qputenv("PGPASSFILE", passFile.toLocal8Bit());
    const bool needed = store::passwordNeeded(passwordRole);
    if (before.isNull())
        qunsetenv("PGPASSFILE");
    else
        qputenv("PGPASSFILE", before);
    EXPECT_FALSE(needed);
    EXPECT_EQ(fileBytes(passFile), line);
}

} // namespace
