// A server's database as the location file names it and as the program
// connects to it: the password asked, asked again, kept in memory only, and
// the databases that are refused.
#include "support/Support.h"

#include "app/DataFolder.h"
#include "app/Texts.h"
#include "app/shell/ServerLogin.h"
#include "store/Error.h"
#include "store/Schema.h"
#include "store/SchemaVersion.h"
#include "store/Texts.h"

#include <QFile>

#include <optional>
#include <ostream>

using namespace testing_support;
namespace texts = app::texts;

namespace {

QString locationLine(const QString& dataFolder) {
    return QString::fromLocal8Bit(fileBytes(dataFolder + "/" + texts::LocationFileName));
}

TEST(ServerLocationFile, AnAddressIsKeptAsWrittenAndItsPasswordNeverWritten) {
    QTemporaryDir folder;
    const QString data = folder.path();
    struct Case {
        QString written;
        QString stored;
    };
    const Case cases[] = {
        // Read back exactly as written: no path cleaning of "//" or "..".
        {"postgresql://eng@db.mine.local:5433/site//a/..",
         "postgresql://eng@db.mine.local:5433/site//a/.."},
        {"POSTGRES://eng@db/site?sslmode=require", "POSTGRES://eng@db/site?sslmode=require"},
        // A password in it, after the user or as a setting, is left out.
        {"postgresql://eng:s3cret@db.mine.local:5433/site",
         "postgresql://eng@db.mine.local:5433/site"},
        {"postgresql://eng@db/site?password=s3cret&sslmode=require",
         "postgresql://eng@db/site?sslmode=require"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        app::writeLocationFile(data, c.written);
        EXPECT_EQ(locationLine(data), c.stored + "\r\n");
        EXPECT_FALSE(locationLine(data).contains("s3cret"));
        EXPECT_EQ(app::databasePathFromLocationFile(data, nullptr), c.stored);
        // A server is no file: nothing is said of it before connecting.
        EXPECT_EQ(app::reasonBeforeOpening(c.stored), "");
    }
    // One that cannot be read cannot be told from its password: nothing is written.
    EXPECT_THROW(app::writeLocationFile(data, "postgresql://eng:s3cret@db:99999/site"),
                 store::Error);
    EXPECT_EQ(locationLine(data), cases[3].stored + "\r\n");
}

struct FieldsCase {
    const char* name;
    QString host, port, database, user;
    QString url; // empty: refused
    QString refusal;
};
void PrintTo(const FieldsCase& c, std::ostream* os) {
    *os << c.name;
}

class ServerFields : public ::testing::TestWithParam<FieldsCase> {};

TEST_P(ServerFields, GiveTheAddressOrSayWhatIsWrong) {
    const FieldsCase& c = GetParam();
    if (c.url.isEmpty()) {
        try {
            app::serverAddressFromFields(c.host, c.port, c.database, c.user);
            ADD_FAILURE() << "accepted";
        } catch (const store::Error& e) {
            EXPECT_EQ(e.description(), c.refusal);
        }
        return;
    }
    EXPECT_EQ(store::serverUrl(app::serverAddressFromFields(c.host, c.port, c.database, c.user)),
              c.url);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerFields,
    ::testing::Values(
        FieldsCase{"Full",
                   " db.mine.local ",
                   "5433",
                   "site",
                   "eng",
                   "postgresql://eng@db.mine.local:5433/site",
                   {}},
        FieldsCase{"DefaultsLeftToTheConnection", "", "", "site", "", "postgresql:///site", {}},
        FieldsCase{"SocketFolder",
                   "/run/postgresql",
                   "5432",
                   "site",
                   "eng",
                   "postgresql://eng@/site?host=%2Frun%2Fpostgresql&port=5432",
                   {}},
        FieldsCase{"NoDatabase", "db", "5432", "  ", "eng", {}, texts::DatabaseMissing},
        FieldsCase{"PortNotANumber", "db", "54x", "site", "eng", {}, texts::PortInvalid},
        FieldsCase{"PortTooLarge", "db", "65536", "site", "eng", {}, texts::PortInvalid}),
    [](const ::testing::TestParamInfo<FieldsCase>& c) { return std::string(c.param.name); });

// The password role of the test cluster on a Tolvane database of its own.
class ServerLoginTest : public PostgresTest {
protected:
    void SetUp() override {
        PostgresTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        auto db = store::Database::connect(url());
        store::createServerSchema(*db);
        addSensor(*db, QStringLiteral("202421001"));
        executeOnServer(url(), QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO "
                                              "tolvane_password"));
        location = withDatabaseName(*postgresPasswordUrl(), database->name());
        address = store::parseServerAddress(location);
    }
    std::unique_ptr<store::Database> connect() {
        return app::connectToServer(location, prompter, remembered);
    }
    QString refusal() const {
        return store::texts::passwordRefused(store::serverPlace(address),
                                             QStringLiteral("tolvane_password"));
    }

    QString location;
    store::ServerAddress address;
    ScriptedPrompter prompter;
    app::ServerPassword remembered;
};

TEST_F(ServerLoginTest, ARefusedPasswordIsAskedAgainAndTheRightOneKeptForTheSession) {
    prompter.typePassword(QStringLiteral("wrong"));
    prompter.typePassword(postgresPassword());
    auto db = connect();
    EXPECT_TRUE(db->isServer());
    EXPECT_EQ(db->databaseUser(), QStringLiteral("tolvane_password"));
    ASSERT_EQ(prompter.passwordPrompts.size(), 2);
    const QString ask = texts::passwordPrompt("tolvane_password", store::displayName(address));
    EXPECT_EQ(prompter.passwordPrompts[0], ask);
    EXPECT_TRUE(prompter.passwordPrompts[1].startsWith(refusal()))
        << prompter.passwordPrompts[1].toStdString();
    EXPECT_TRUE(prompter.passwordPrompts[1].endsWith(ask));
    EXPECT_TRUE(prompter.prompts.empty());
    EXPECT_EQ(remembered.address, store::serverUrl(address));
    EXPECT_EQ(remembered.password, postgresPassword());

    // A reconnection in the same session asks nothing.
    db.reset();
    EXPECT_TRUE(connect()->isServer());
    EXPECT_EQ(prompter.passwordPrompts.size(), 2);

    // One the server no longer takes is forgotten, and asked for with the refusal.
    remembered.password = QStringLiteral("changed meanwhile");
    prompter.typePassword(postgresPassword());
    EXPECT_TRUE(connect()->isServer());
    EXPECT_EQ(prompter.passwordPrompts.size(), 3);
    EXPECT_TRUE(prompter.passwordPrompts[2].startsWith(refusal()));
    EXPECT_EQ(remembered.password, postgresPassword());
}

// Three refusals are the window's test; a cancel ends at once, saying what is missing.
TEST_F(ServerLoginTest, ACancelledPasswordBoxEndsTheAttempt) {
    prompter.typePassword(std::nullopt);
    try {
        connect();
        ADD_FAILURE() << "connected";
    } catch (const store::Error& e) {
        EXPECT_EQ(e.number(), store::code::Auth);
        EXPECT_TRUE(e.description().startsWith(store::texts::passwordMissing(
            store::serverPlace(address), QStringLiteral("tolvane_password"))))
            << e.what();
    }
    EXPECT_EQ(prompter.passwordPrompts.size(), 1);
    EXPECT_TRUE(remembered.password.isEmpty());
}

TEST_F(ServerLoginTest, APasswordInTheAddressIsUsedAndNeverAskedFor) {
    store::ServerAddress with = address;
    with.password = postgresPassword();
    EXPECT_TRUE(
        app::connectToServer(store::serverUrl(with, true), prompter, remembered)->isServer());
    with.password = QStringLiteral("wrong");
    EXPECT_THROW(app::connectToServer(store::serverUrl(with, true), prompter, remembered),
                 store::Error);
    EXPECT_TRUE(prompter.passwordPrompts.isEmpty());
    EXPECT_TRUE(remembered.password.isEmpty());
}

TEST_F(ServerLoginTest, OnlyATolvaneDatabaseOfThisVersionIsUsable) {
    auto ours = store::Database::connect(url());
    const store::ServerAddress oursAddress = store::parseServerAddress(url());
    const QString name = store::displayName(oursAddress);
    const int known = store::currentSchemaVersion();
    EXPECT_EQ(app::whyNotUsable(*ours, oursAddress), "");
    store::setSchemaVersion(*ours, known + 1);
    EXPECT_EQ(app::whyNotUsable(*ours, oursAddress),
              texts::serverSchemaNewer(name, known + 1, known));
    store::setSchemaVersion(*ours, known - 1);
    EXPECT_EQ(app::whyNotUsable(*ours, oursAddress),
              texts::serverSchemaOlder(name, known - 1, known));
    ours.reset();

    PostgresDatabase empty(*postgresUrl());
    const store::ServerAddress emptyAddress = store::parseServerAddress(empty.url());
    auto db = store::Database::connect(empty.url());
    const QString said = app::whyNotUsable(*db, emptyAddress);
    EXPECT_EQ(said, texts::serverDatabaseEmpty(store::displayName(emptyAddress),
                                               store::serverUrl(emptyAddress)));
    EXPECT_TRUE(
        said.contains("tolvane-cli --database " + store::serverUrl(emptyAddress) + " init"));

    executeOnServer(empty.url(), QStringLiteral("CREATE TABLE Stock (Item TEXT)"));
    EXPECT_EQ(app::whyNotUsable(*db, emptyAddress),
              texts::serverDatabaseForeign(store::displayName(emptyAddress),
                                           store::serverUrl(emptyAddress)));
}

} // namespace
