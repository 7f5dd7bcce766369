// The CalDAV account: which URLs are taken and which warn, the account in
// the native settings (never in settings.ini), and the password, with a
// secret store or without one (PAYVANE_SECRET_STORE says which the run has).
// Without a store the password stays in memory and reaches no file.
#include "caldavaccount.h"
#include "caldavpassword.h"

#include "eventstore.h"

#include <testsandbox.h>

#include <QDirIterator>
#include <QSettings>
#include <QSignalSpy>

namespace {

const QString Password = QStringLiteral("pw-3f9a-unique-sesame");

bool expectStore()
{
    return qEnvironmentVariable("PAYVANE_SECRET_STORE") == QLatin1String("runs");
}

// The files under `folder` whose bytes hold `text` (as UTF-8 or UTF-16).
QStringList filesHolding(const QString &folder, const QString &text)
{
    QStringList found;
    const QByteArray utf8 = text.toUtf8();
    const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            if (bytes.contains(utf8) || bytes.contains(utf16))
                found << file.fileName();
        }
    }
    return found;
}

QString readPassword(CalDavPassword &password)
{
    QSignalSpy read(&password, &CalDavPassword::readFinished);
    password.read();
    if (!read.wait(30000))
        qFatal("no answer from the password's read");
    return read.first().first().toString();
}

} // namespace

class tst_CalDavAccount : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void urls_data();
    void urls();
    void storedInNativeSettings();
    void passwordRoundTrip();
};

void tst_CalDavAccount::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tervona"));
    QCoreApplication::setApplicationName(QStringLiteral("Payvane"));
    QVERIFY(QSettings().fileName().startsWith(QDir::homePath()));
}

void tst_CalDavAccount::urls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<bool>("warns"); // plain http to another machine

    QTest::newRow("https") << "https://dav.example.org/cal/user/bills/" << true << false;
    QTest::newRow("https with port and query") << "https://dav.example.org:8443/cal?x=1" << true << false;
    QTest::newRow("spaces around") << "  https://dav.example.org/cal/  " << true << false;
    QTest::newRow("upper-case scheme") << "HTTPS://dav.example.org/cal/" << true << false;
    // Plain http stays on this machine quietly, elsewhere it warns.
    QTest::newRow("http localhost") << "http://localhost:5232/user/bills/" << true << false;
    QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:5232/user/bills/" << true << false;
    QTest::newRow("http ::1") << "http://[::1]:5232/user/bills/" << true << false;
    QTest::newRow("http other host") << "http://dav.example.org/cal/" << true << true;
    QTest::newRow("http host starting with localhost") << "http://localhost.example.org/cal/" << true << true;
    QTest::newRow("http LAN address") << "http://192.168.1.5/cal/" << true << true;
    // Refused.
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("blank") << "   " << false << false;
    QTest::newRow("no scheme") << "dav.example.org/cal/" << false << false;
    QTest::newRow("ftp") << "ftp://dav.example.org/cal/" << false << false;
    QTest::newRow("file") << "file:///home/user/bills.ics" << false << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false << false;
    QTest::newRow("no host") << "https:///cal/" << false << false;
    QTest::newRow("space in host") << "https://dav example.org/cal/" << false << false;
    QTest::newRow("password inside") << "https://user:secret@dav.example.org/cal/" << false << false;
    QTest::newRow("user inside") << "https://user@dav.example.org/cal/" << false << false;
    QTest::newRow("too long") << "https://dav.example.org/" + QString(CalDavAccount::MaximumUrlLength, QLatin1Char('a'))
                              << false << false;
}

void tst_CalDavAccount::urls()
{
    QFETCH(QString, url);
    QFETCH(bool, usable);
    QFETCH(bool, warns);

    const QString problem = CalDavAccount::urlProblem(url);
    QCOMPARE(problem.isEmpty(), usable);
    QCOMPARE(!CalDavAccount::urlWarning(url).isEmpty(), warns);
    // One sentence each.
    for (const QString &sentence : {problem, CalDavAccount::urlWarning(url)}) {
        if (!sentence.isEmpty())
            QCOMPARE(sentence.count(QLatin1String(". ")), 0);
    }
    CalDavAccount account;
    account.enabled = true;
    account.url = url;
    QCOMPARE(account.isReady(), usable);
}

void tst_CalDavAccount::storedInNativeSettings()
{
    QSettings().clear();
    QCOMPARE(CalDavAccount::stored().enabled, false);
    QVERIFY(CalDavAccount::lastResult().isEmpty());

    CalDavAccount account;
    account.enabled = true;
    account.url = QStringLiteral("https://dav.example.org/cal/");
    account.user = QStringLiteral("anna");
    account.store();
    // The publisher writes its result under the same group.
    QSettings().setValue(QStringLiteral("CalDav/LastResult"), QStringLiteral("Published 2 bills."));

    const CalDavAccount read = CalDavAccount::stored();
    QCOMPARE(read.enabled, true);
    QCOMPARE(read.url, account.url);
    QCOMPARE(read.user, account.user);
    QCOMPARE(read.passwordKey(), QStringLiteral("anna@https://dav.example.org/cal/"));
    QCOMPARE(CalDavAccount::lastResult(), QStringLiteral("Published 2 bills."));
    QCOMPARE(QSettings().value(QStringLiteral("CalDav/Url")).toString(), account.url);
    QVERIFY(!QFile::exists(settingsFilePath()));
}

void tst_CalDavAccount::passwordRoundTrip()
{
    const QString key = QStringLiteral("anna@http://127.0.0.1:5232/anna/bills/");
    CalDavPassword password(key);
    QSignalSpy written(&password, &CalDavPassword::writeFinished);
    password.write(Password);
    QVERIFY(written.wait(30000));
    const bool store = expectStore();
    QCOMPARE(password.store(), store ? CalDavPassword::Store::Runs : CalDavPassword::Store::Missing);
    QCOMPARE(password.storeSentence().isEmpty(), store);
    if (!store) {
        QCOMPARE(password.storeSentence(), QStringLiteral("No secret store runs on this desktop, so Payvane will ask "
                                                          "for the calendar's password each time."));
    }
    // Kept in memory only where no store keeps it.
    QCOMPARE(CalDavPassword::remembered(key).isEmpty(), store);

    // Another reader of the same key finds it; another key does not.
    CalDavPassword again(key);
    QCOMPARE(readPassword(again), Password);
    CalDavPassword other(QStringLiteral("bob@http://127.0.0.1:5232/anna/bills/"));
    QCOMPARE(readPassword(other), QString());

    // Never on disk as typed: not in the test's home (settings, data, cache),
    // nor in the store's own files.
    QCOMPARE(filesHolding(QDir::homePath(), Password), QStringList());
    const QString keyrings = qEnvironmentVariable("PAYVANE_KEYRING_DIR");
    QCOMPARE(keyrings.isEmpty(), !store);
    if (store)
        QCOMPARE(filesHolding(keyrings, Password), QStringList());

    QSignalSpy removed(&password, &CalDavPassword::removeFinished);
    password.remove();
    QVERIFY(removed.wait(30000));
    QCOMPARE(readPassword(again), QString());
}

PAYVANE_SANDBOXED_TEST_MAIN(tst_CalDavAccount)
#include "tst_caldavaccount.moc"
