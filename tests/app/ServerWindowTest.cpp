// The window on a server's database: start-up from the location file, the
// password asked and asked again, a server that is down or an address with a
// typo, and Change Database Location to a server and back to a file.
#include "support/WindowSupport.h"

#include "app/DataFolder.h"
#include "app/Texts.h"
#include "app/shell/ServerLogin.h"
#include "sensors/SensorRecord.h"
#include "store/RowSet.h"
#include "store/Schema.h"
#include "store/ServerAddress.h"
#include "store/Texts.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <ostream>

using namespace testing_support;
namespace texts = app::texts;

namespace {

class ServerWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        TOLVANE_REQUIRE_POSTGRES();
    }
    // A Tolvane database of its own on the cluster, with these sensors.
    QString makeServerDatabase(const QStringList& numbers) {
        engine = Engine::Server;
        makeDefaultDatabase(numbers);
        engine = Engine::File;
        return serverDatabase->url();
    }
    // The location file as a user may have edited it: the address as it is.
    void locate(const QString& location) {
        QFile file(dataFile(texts::LocationFileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(location.toLocal8Bit() + "\r\n");
    }
    QString locationLine() {
        return QString::fromLocal8Bit(fileBytes(dataFile(texts::LocationFileName))).trimmed();
    }
    QByteArray logBytes() { return fileBytes(dataFile(app::LogFileName)); }
    QStringList sensorList() { return itemsOf(control(QStringLiteral("cboSensors"))); }
    // Answers the next Change Database Location window with the server of url.
    void chooseServerNext(const QString& url) {
        const store::ServerAddress a = store::parseServerAddress(url);
        onNextModal([a](QDialog* d) {
            EXPECT_EQ(d->objectName(), QStringLiteral("frmDatabaseLocation"));
            auto* server = d->findChild<QRadioButton*>(QStringLiteral("optServer"));
            ASSERT_NE(server, nullptr);
            QTest::mouseClick(server, Qt::LeftButton, {}, QPoint(8, server->height() / 2));
            const std::pair<const char*, QString> fields[] = {
                {"txtHost", a.host},
                {"txtPort", a.port > 0 ? QString::number(a.port) : QString()},
                {"txtDatabase", a.database},
                {"txtUser", a.user}};
            for (const auto& [name, value] : fields) {
                auto* edit = d->findChild<QLineEdit*>(QString::fromLatin1(name));
                ASSERT_NE(edit, nullptr) << name;
                EXPECT_TRUE(edit->isEnabled()) << name;
                edit->setText(value);
            }
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
    }
};

TEST_F(ServerWindowTest, StartsOnTheServerTheLocationFileNamesAndNeverCompactsIt) {
    const QString url = makeServerDatabase({"202421001", "202431007"});
    locate(url);
    ASSERT_TRUE(startWindow());
    EXPECT_TRUE(prompter.prompts.empty()) << promptTexts().join('|').toStdString();
    EXPECT_TRUE(prompter.passwordPrompts.isEmpty());
    EXPECT_EQ(sensorList(), QStringList({"202431007", "202421001"}));
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("txtSCount"))->text(), QStringLiteral("2"));
    EXPECT_EQ(window->windowTitle(),
              texts::serverCaption(store::displayName(store::parseServerAddress(url))));
    closeWindow();
    // Nothing of a file's: no default database made, nothing compacted, no
    // prompt at exit, and the lock of the data folder given back.
    EXPECT_TRUE(prompter.prompts.empty()) << promptTexts().join('|').toStdString();
    EXPECT_EQ(QDir(dataFolder).entryList({"*.mdb", "Copy_*"}, QDir::Files), QStringList());
    EXPECT_FALSE(QFileInfo::exists(dataFile(texts::LockFileName)));
    EXPECT_EQ(rowCount(*store::Database::connect(url), QStringLiteral("Sensors")), 2);
}

TEST_F(ServerWindowTest, ARefusedPasswordIsAskedAgainThenThreeRefusalsEndTheStartUp) {
    const QString url = makeServerDatabase({"202421001"});
    executeOnServer(url, QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO "
                                        "tolvane_password"));
    const QString location = withDatabaseName(*postgresPasswordUrl(), serverDatabase->name());
    const store::ServerAddress address = store::parseServerAddress(location);
    const QString refusal = store::texts::passwordRefused(store::serverPlace(address),
                                                          QStringLiteral("tolvane_password"));
    locate(location);

    prompter.typePassword(QStringLiteral("first-wrong"));
    prompter.typePassword(postgresPassword());
    ASSERT_TRUE(startWindow());
    ASSERT_EQ(prompter.passwordPrompts.size(), 2);
    EXPECT_TRUE(prompter.passwordPrompts[1].startsWith(refusal));
    EXPECT_TRUE(prompter.prompts.empty()) << promptTexts().join('|').toStdString();
    EXPECT_EQ(sensorList(), QStringList({"202421001"}));
    EXPECT_EQ(window->windowTitle(), texts::serverCaption(store::displayName(address)));
    closeWindow();

    prompter.passwordPrompts.clear();
    for (const char* wrong : {"wrong-one", "wrong-two", "wrong-three"})
        prompter.typePassword(QString::fromLatin1(wrong));
    expectLog(texts::FormLoad);
    EXPECT_FALSE(startWindow());
    EXPECT_EQ(prompter.passwordPrompts.size(), app::PasswordTries);
    ASSERT_EQ(prompter.prompts.size(), 1u);
    const app::Prompt& told = prompter.prompts[0];
    EXPECT_EQ(told.title, texts::ConnectionErrorTitle);
    EXPECT_EQ(told.icon, app::Icon::Critical);
    EXPECT_TRUE(told.text.startsWith(texts::CouldNotConnect + "\r\n" + store::displayName(address) +
                                     "\r\n" + refusal))
        << told.text.toStdString();
    // No password, right or wrong, in a file of the data folder.
    for (const QString& name : QDir(dataFolder).entryList(QDir::Files))
        for (const char* typed : {"first-wrong", "wrong-one", "wrong-three"}) {
            EXPECT_FALSE(fileBytes(dataFile(name)).contains(typed)) << name.toStdString();
            EXPECT_FALSE(fileBytes(dataFile(name)).contains(postgresPassword().toUtf8()))
                << name.toStdString();
        }
    EXPECT_EQ(locationLine(), location);
}

struct BrokenServer {
    const char* name;
    QString location;     // %1: the test cluster's socket folder
    QString saysFragment; // in the message, after the connection line
};
void PrintTo(const BrokenServer& c, std::ostream* os) {
    *os << c.name;
}

class BrokenServerWindowTest : public ServerWindowTest,
                               public ::testing::WithParamInterface<BrokenServer> {};

TEST_P(BrokenServerWindowTest, EndsTheStartUpInPlainWordsWithoutThePassword) {
    const BrokenServer& c = GetParam();
    const QString location = c.location.arg(QDir(documents.path()).filePath("nothing-here"));
    locate(location);
    expectLog(texts::FormLoad);
    EXPECT_FALSE(startWindow());
    ASSERT_EQ(prompter.prompts.size(), 1u);
    const app::Prompt& told = prompter.prompts[0];
    EXPECT_EQ(told.title, texts::ConnectionErrorTitle);
    EXPECT_TRUE(told.text.startsWith(texts::CouldNotConnect + "\r\n")) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(c.saysFragment)) << told.text.toStdString();
    EXPECT_FALSE(told.text.contains("s3cret")) << told.text.toStdString();
    EXPECT_FALSE(logBytes().contains("s3cret"));
    EXPECT_TRUE(prompter.passwordPrompts.isEmpty());
    EXPECT_EQ(window->windowTitle(), texts::WindowCaption);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenServerWindowTest,
    ::testing::Values(BrokenServer{"ServerDown", "postgresql://eng:s3cret@/site?host=%1&port=5999",
                                   "is not running or does not accept connections"},
                      BrokenServer{"PortOutOfRange",
                                   "postgresql://eng:s3cret@db.mine.local:99999/site",
                                   "has a port outside 1 to 65535"},
                      BrokenServer{"UnknownSetting",
                                   "postgresql://eng:s3cret@db.mine.local/site?sslmod=require",
                                   "has a setting that the connection does not know (\"sslmod\")"}),
    [](const ::testing::TestParamInfo<BrokenServer>& c) { return std::string(c.param.name); });

TEST_F(ServerWindowTest, ChangeOfLocationGoesToAServerAndBackToAFile) {
    const QString url = makeServerDatabase({"202451009", "202451002"});
    makeDefaultDatabase({"202421001"});
    ASSERT_TRUE(startWindow());
    EXPECT_EQ(sensorList(), QStringList({"202421001"}));

    chooseServerNext(url);
    click(QStringLiteral("Image3"));
    EXPECT_TRUE(prompter.fileFilters.isEmpty());
    EXPECT_TRUE(prompter.prompts.empty()) << promptTexts().join('|').toStdString();
    const store::ServerAddress address = store::parseServerAddress(url);
    EXPECT_EQ(locationLine(), store::serverUrl(address));
    EXPECT_EQ(sensorList(), QStringList({"202451002", "202451009"}));
    EXPECT_EQ(window->windowTitle(), texts::serverCaption(store::displayName(address)));

    // The window opens on the server in use; the file choice goes on as before.
    onNextModal([&](QDialog* d) {
        EXPECT_TRUE(d->findChild<QRadioButton*>(QStringLiteral("optServer"))->isChecked());
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("txtDatabase"))->text(),
                  address.database);
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("txtHost"))->text(), address.host);
        d->reject();
    });
    click(QStringLiteral("Image3"));
    EXPECT_EQ(locationLine(), store::serverUrl(address));
    EXPECT_TRUE(prompter.fileFilters.isEmpty());

    prompter.chooseFile(dataFile(texts::DefaultDatabaseName));
    chooseFileLocationNext();
    click(QStringLiteral("Image3"));
    EXPECT_EQ(prompter.fileFilters, QStringList({texts::DatabaseFilter}));
    EXPECT_EQ(locationLine(), dataFile(texts::DefaultDatabaseName));
    EXPECT_EQ(sensorList(), QStringList({"202421001"}));
    EXPECT_EQ(window->windowTitle(), texts::WindowCaption);

    // And the server holds at the next start.
    chooseServerNext(url);
    click(QStringLiteral("Image3"));
    closeWindow();
    ASSERT_TRUE(startWindow());
    EXPECT_EQ(sensorList(), QStringList({"202451009", "202451002"}));
}

TEST_F(ServerWindowTest, AServerDatabaseThatIsNotOursIsOfferedNothingAndChangesNothing) {
    makeDefaultDatabase({"202421001"});
    PostgresDatabase empty(*postgresUrl());
    ASSERT_TRUE(startWindow());
    const store::ServerAddress address = store::parseServerAddress(empty.url());

    for (const bool foreign : {false, true}) {
        SCOPED_TRACE(foreign ? "foreign" : "empty");
        if (foreign) executeOnServer(empty.url(), QStringLiteral("CREATE TABLE Stock (Item TEXT)"));
        prompter.prompts.clear();
        chooseServerNext(empty.url());
        expectLog(texts::ChangeLocationLabel);
        click(QStringLiteral("Image3"));
        checkLog();
        ASSERT_EQ(prompter.prompts.size(), 1u);
        const QString name = store::displayName(address);
        const QString url = store::serverUrl(address);
        EXPECT_EQ(prompter.prompts[0].text, foreign ? texts::serverDatabaseForeign(name, url)
                                                    : texts::serverDatabaseEmpty(name, url));
        EXPECT_TRUE(prompter.prompts[0].text.contains("tolvane-cli --database " + url + " init"));
        EXPECT_EQ(prompter.prompts[0].icon, app::Icon::Warning);
        EXPECT_FALSE(QFileInfo::exists(dataFile(texts::LocationFileName)));
        EXPECT_EQ(sensorList(), QStringList({"202421001"}));
        EXPECT_EQ(window->windowTitle(), texts::WindowCaption);
    }
    // The file in use is still written to.
    EXPECT_EQ(rowCount(*store::Database::open(dataFile(texts::DefaultDatabaseName)), "Sensors"), 1);
    closeWindow();
}

TEST_F(ServerWindowTest, TheLocationWindowSaysWhatIsMissingAndStaysOpen) {
    makeDefaultDatabase({"202421001"});
    ASSERT_TRUE(startWindow());
    bool checked = false;
    onNextModal([&](QDialog* d) {
        auto* file = d->findChild<QRadioButton*>(QStringLiteral("optFile"));
        auto* server = d->findChild<QRadioButton*>(QStringLiteral("optServer"));
        auto* port = d->findChild<QLineEdit*>(QStringLiteral("txtPort"));
        auto* error = d->findChild<QLabel*>(QStringLiteral("lblError"));
        ASSERT_TRUE(file && server && port && error);
        // A file is in use: the file is chosen and the server's fields wait.
        EXPECT_TRUE(file->isChecked());
        EXPECT_FALSE(port->isEnabled());
        QTest::mouseClick(server, Qt::LeftButton, {}, QPoint(8, server->height() / 2));
        EXPECT_TRUE(port->isEnabled());
        d->findChild<QLineEdit*>(QStringLiteral("txtHost"))->setText("db.mine.local");
        d->findChild<QLineEdit*>(QStringLiteral("txtUser"))->setText("eng");
        auto* ok = d->findChild<QPushButton*>(QStringLiteral("cmdOK"));
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(error->text(), texts::DatabaseMissing);
        d->findChild<QLineEdit*>(QStringLiteral("txtDatabase"))->setText("site");
        port->setText("70000");
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(error->text(), texts::PortInvalid);
        const QImage picture = d->grab().toImage();
        EXPECT_FALSE(picture.isNull());
        if (const QString folder = qEnvironmentVariable("TOLVANE_SCREENSHOTS"); !folder.isEmpty())
            picture.save(QDir(folder).filePath("frmDatabaseLocation.png"));
        checked = true;
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
    click(QStringLiteral("Image3"));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(prompter.fileFilters.isEmpty());
    EXPECT_TRUE(prompter.prompts.empty());
    EXPECT_FALSE(QFileInfo::exists(dataFile(texts::LocationFileName)));
}

// Two engineers on one sensor: the one who saves second over a record saved
// since it was shown is told who saved it, and sees that record instead.
TEST_F(ServerWindowTest, ASaveOverAnotherUsersNewerRecordIsRefusedAndTheBoxesReloaded) {
    const QString url = makeServerDatabase({"202421001"});
    locate(url);
    ASSERT_TRUE(startWindow());
    {
        auto other = store::Database::connect(url);
        other->setActor(
            {QStringLiteral("bo"), [] { return QDateTime(QDate(2026, 12, 8), QTime(10, 15)); }});
        store::RowSet rs(*other, QStringLiteral("SELECT * FROM Sensors"));
        rs.MoveFirst();
        rs.setValue(QStringLiteral("Level"), QStringLiteral("L7"));
        sensors::storeRecord(rs);
    }
    control<QLineEdit>(QStringLiteral("txtLevel"))->setText(QStringLiteral("L9"));
    control<QTabWidget>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
    ASSERT_EQ(prompter.prompts.size(), 1u) << promptTexts().join('|').toStdString();
    EXPECT_EQ(prompter.prompts[0].text,
              QStringLiteral("This sensor was changed by bo at 2026-12-08 10:15:00 since you "
                             "opened it"));
    EXPECT_EQ(prompter.prompts[0].icon, app::Icon::Warning);
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("txtLevel"))->text(), QStringLiteral("L7"));
    const auto look = store::Database::connect(url);
    store::Statement level = look->prepare(QStringLiteral("SELECT Level FROM Sensors"));
    ASSERT_TRUE(level.step());
    EXPECT_EQ(level.text(0), QStringLiteral("L7"));
    // What is typed now goes over the record as it was shown.
    control<QTabWidget>(QStringLiteral("SSTab1"))->setCurrentIndex(0);
    control<QLineEdit>(QStringLiteral("txtLevel"))->setText(QStringLiteral("L9"));
    control<QTabWidget>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
    EXPECT_EQ(prompter.prompts.size(), 1u) << promptTexts().join('|').toStdString();
    EXPECT_EQ(
        sensors::recordVersion(*store::Database::connect(url), QStringLiteral("202421001")).number,
        2);
    closeWindow();
}

} // namespace
