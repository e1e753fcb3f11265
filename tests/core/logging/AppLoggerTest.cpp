#include "logging/AppLogger.h"

#include "foundation/AppError.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(AppLogger, RedactionMasksKeysTokensAndJsonKeyMembers)
{
    const std::pair<const char *, const char *> cases[] = {
        {"sk-proj_A.b-C_d.e-1234567890xyz!", "sk-<redacted>!"},
        {"sk-abc1234 end", "sk-abc1234 end"}, // seven characters are no key
        {"gsk_abcdefghijklmnopqrstuvwx, AIzaSyA-1234567890abcdefghijklmnopqrstu", "gsk_<redacted>, AIza<redacted>"},
        {"Authorization: Bearer  tok.en_1-2/rest", "Authorization: Bearer <redacted>"},
        {"bearer abcdef; BEARER dGVzdA+/x==, next", "bearer <redacted>; BEARER <redacted>, next"},
        {"GET /v1/models?key=AbC.12%2B&alt=json", "GET /v1/models?key=<redacted>&alt=json"},
        {"API_KEY=xyz123 access_token=t0k hotkey=Alt+D monkey=1", "API_KEY=<redacted> access_token=<redacted> hotkey=Alt+D monkey=1"},
        {"k 0123456789abcdef0123456789abcdef01234567 end", "k <redacted> end"},
        {"echo: Zm9vYmFyYmF6cXV4MTIzNDU2Nzg5MEFCQ0RFRkdISUpL.", "echo: <redacted>."},
        {"x dGhpcyBpcyBhIHNlY3JldA== y", "x <redacted> y"},
        {R"({"api_key": "secret value"})", R"({"apiKey":"<redacted>"})"},
        {R"({"model":"m","API-KEY" :"abc","n":1})", R"({"model":"m","apiKey":"<redacted>","n":1})"},
        {R"(api_key: "secret")", R"(api_key: "secret")"},
        // The key's own rule masks it before the member's rule sees the member.
        {R"("apiKey": "sk-1234567890")", R"("apiKey":"<redacted>")"},
        // Ordinary text, paths and identifiers stay readable.
        {"Item 6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B: /home/u/.local/state/Rarozezev/Logs/Production/Rarozezev.log "
         "HTTP 401 dailyRecommendationDifficulty=beginner QNetworkAccessManagerHTTPTransport",
         "Item 6F1C2A3B-4D5E-4F60-8A9B-0C1D2E3F4A5B: /home/u/.local/state/Rarozezev/Logs/Production/Rarozezev.log "
         "HTTP 401 dailyRecommendationDifficulty=beginner QNetworkAccessManagerHTTPTransport"},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(AppLogger::redacted(QString::fromUtf8(input)), QString::fromUtf8(expected)) << input;
}

TEST(AppLogger, RedactionMasksRegisteredKeysOfAnyShapeLiterally)
{
    const QString key = QStringLiteral("p4ss:wörd/ZZ");
    const QString line = QStringLiteral("HTTP 401: invalid key '%1' (%1.)").arg(key);
    EXPECT_EQ(AppLogger::redacted(line), line);
    AppLogger::registerSecret(QStringLiteral(" ") + key + QStringLiteral("\n"));
    EXPECT_EQ(AppLogger::redacted(line), QStringLiteral("HTTP 401: invalid key '<redacted>' (<redacted>.)"));
}

// Restores an environment variable at the end of the scope.
struct ScopedEnvironment {
    const char *name;
    bool wasSet = qEnvironmentVariableIsSet(name);
    QByteArray saved = qgetenv(name);
    ~ScopedEnvironment() { wasSet ? qputenv(name, saved) : qunsetenv(name); }
};

// The logger's writer is the program's single shared one, fixed when first used, so both
// phases live in one test that points the state directory at a temporary folder first.
TEST(AppLoggerTest, SilentInTestExecutablesAndRecordsRedactedLinesOtherwise)
{
    bool built = false;

    QTemporaryDir state;
    ASSERT_TRUE(state.isValid());
    ScopedEnvironment stateHome{"XDG_STATE_HOME"};
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    // The second phase lifts the test executable's mark; it is back whatever happens.
    struct Remark {
        ~Remark() { AppEnvironment::markRunningTests(); }
    } remark;

    const QString logPath = AppLogger::logFileURL().toLocalFile();
    // Only this test uses the shared writer; a repeated run finds it fixed on an earlier
    // folder, and must not write anywhere else.
    if (logPath != state.path() + "/Rarozezev/Logs/Production/Rarozezev.log")
        GTEST_SKIP() << "the shared writer was created earlier in this process, at " << logPath.toStdString();

    AppLogger::error([&built] { built = true; return "hidden"; });
    AppLogger::error("Failed to schedule daily review reminder", AppError::invalidAIResponse());
    EXPECT_EQ(AppLogger::prepareLogFileForExport().toLocalFile(), logPath);
    EXPECT_FALSE(built);
    EXPECT_TRUE(QDir(state.path()).isEmpty()) << "no folder may be created inside a test executable";

    AppEnvironment::markRunningTests(false);
    AppLogger::error([] { return QStringLiteral("AI request failed detail=Bearer abc.def key sk-0123456789"); });
    AppLogger::error("Failed to register global hotkey Option+D",
                     AppError::aiRequestFailedDetail("HTTP 401：sk-abcdefghij"));
    EXPECT_EQ(AppLogger::prepareLogFileForExport().toLocalFile(), logPath);

    QFile file(logPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(" [error] AI request failed detail=Bearer <redacted> key sk-<redacted>")) << lines[0].data();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" [error] Failed to register global hotkey Option+D: "
                                                 "aiRequestFailedDetail(HTTP 401：sk-<redacted>)")
                                      .toUtf8()))
        << lines[1].data();
}
