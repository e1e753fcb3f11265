#include "services/OpenAICompatibleAIClient.h"

#include "AIClientTestSupport.h"
#include "services/LookupPromptBuilder.h"
#include "services/TransportError.h"
#include "support/CoroutineTestSupport.h"
#include "support/TestSupport.h"
#include "utilities/AppError.h"
#include "utilities/CancellationError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <variant>

using namespace std::chrono_literals;

namespace {

// Records every request and answers with the next queued response or exception.
class FakeHTTPTransport : public HTTPTransport {
public:
    void enqueue(int status, QByteArray body) { m_outcomes.emplace_back(HTTPResponse{std::move(body), status}); }
    void enqueue(HTTPResponse response) { m_outcomes.emplace_back(std::move(response)); }
    template <typename Exception>
    void enqueueFailure(Exception exception)
    {
        m_outcomes.emplace_back(std::make_exception_ptr(std::move(exception)));
    }

    QCoro::Task<HTTPResponse> data(HTTPRequest request, CancellationToken) override
    {
        requests.push_back(std::move(request));
        if (m_outcomes.empty())
            throw std::logic_error("unexpected request");
        auto outcome = std::move(m_outcomes.front());
        m_outcomes.pop_front();
        if (auto *failure = std::get_if<std::exception_ptr>(&outcome))
            std::rethrow_exception(*failure);
        co_return std::get<HTTPResponse>(std::move(outcome));
    }

    QList<HTTPRequest> requests;

private:
    std::deque<std::variant<HTTPResponse, std::exception_ptr>> m_outcomes;
};

class OpenAICompatibleAIClientTest : public ::testing::Test {
protected:
    LookupResult lookup(const QString &text = QStringLiteral("apple"))
    {
        return waitForTask(client.lookup(text, std::nullopt, std::nullopt, LearningItemType::word, settings));
    }

    // The AppError a full lookup ends with.
    AppError lookupFailure()
    {
        try {
            lookup();
        } catch (const AppError &error) {
            return error;
        }
        ADD_FAILURE() << "the lookup did not fail with an AppError";
        return AppError::selectedTextUnavailable();
    }

    std::shared_ptr<FakeHTTPTransport> transport = std::make_shared<FakeHTTPTransport>();
    FailureLog log;
    OpenAICompatibleAIClient client{transport, log.logger()};
    UserSettings settings = validSettings();
};

TEST_F(OpenAICompatibleAIClientTest, UnusableSettingsFailBeforeAnythingIsSent)
{
    const struct {
        QString apiKey;
        QString model;
        QString baseURL;
        QString expectedLine;
    } cases[] = {
        {"", "", "https://api.example.com/v1/chat/completions",
         "stage=configuration endpoint=- model=- status=- elapsedMs=N detail=invalidAISettings hasApiKey=false "
         "hasModel=false"},
        {"sk-test", "", "https://api.example.com/v1/chat/completions",
         "stage=configuration endpoint=- model=- status=- elapsedMs=N detail=invalidAISettings hasApiKey=true "
         "hasModel=false"},
        {"", "gpt-4o-mini", "",
         "stage=configuration endpoint=- model=gpt-4o-mini status=- elapsedMs=N detail=invalidAISettings "
         "hasApiKey=false hasModel=true"},
        {"sk-test\r\nX-Forwarded-For: 10.0.0.1", "gpt-4o-mini", "https://api.example.com/v1/chat/completions",
         "stage=configuration endpoint=- model=gpt-4o-mini status=- elapsedMs=N detail=invalidAPIKey"},
        {"sk-test\n", "gpt-4o-mini", "https://api.example.com/v1/chat/completions",
         "stage=configuration endpoint=- model=gpt-4o-mini status=- elapsedMs=N detail=invalidAPIKey"},
        {"sk-test", "gpt-4o-mini", "ftp://api.example.com/v1/chat/completions",
         "stage=configuration endpoint=- model=gpt-4o-mini status=- elapsedMs=N detail=invalidBaseURL"},
        {"sk-test", "gpt-4o-mini", "http:///v1/chat/completions",
         "stage=configuration endpoint=- model=gpt-4o-mini status=- elapsedMs=N detail=invalidBaseURL"},
        {"sk-test", "gpt-4o-mini", "api.example.com/v1/chat/completions",
         "stage=configuration endpoint=- model=gpt-4o-mini status=- elapsedMs=N detail=invalidBaseURL"},
        {"sk-test", "gpt-4o-mini", " https://api.example.com/v1/chat/completions",
         "stage=configuration endpoint=- model=gpt-4o-mini status=- elapsedMs=N detail=invalidBaseURL"},
        {"sk-test", "gpt-4o-mini", "https://api.example.com/v1/chat/completions\n",
         "stage=configuration endpoint=- model=gpt-4o-mini status=- elapsedMs=N detail=invalidBaseURL"},
        {"sk-test", "gpt-4o-mini", "",
         "stage=configuration endpoint=- model=gpt-4o-mini status=- elapsedMs=N detail=invalidBaseURL"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expectedLine.toStdString() + " url=" + c.baseURL.toStdString());
        log.lines.clear();
        settings.apiKey = c.apiKey;
        settings.aiModel = c.model;
        settings.baseURL = c.baseURL;
        EXPECT_EQ(lookupFailure(), AppError::invalidAISettings());
        EXPECT_THROW(waitForTask(client.fastLookup(QStringLiteral("apple"), std::nullopt, std::nullopt,
                                                   LearningItemType::word, settings)),
                     AppError);
        ASSERT_EQ(log.lines.size(), 2);
        EXPECT_EQ(log.normalized(0), "AI request failed operation=lookup " + c.expectedLine);
    }
    EXPECT_TRUE(transport->requests.isEmpty());
}

TEST_F(OpenAICompatibleAIClientTest, SettingsAreTakenAsStoredWithoutTrimming)
{
    // Blank but present: the service, not the client, rejects such a key.
    settings.apiKey = QStringLiteral("   ");
    settings.baseURL = QStringLiteral("HTTPS://api.example.com/v1/chat/completions?api-version=2");
    transport->enqueue(200, chatAnswer(goodLookupContent));
    EXPECT_EQ(lookup().contextualMeaning, QStringLiteral("苹果"));
    ASSERT_EQ(transport->requests.size(), 1);
    EXPECT_EQ(transport->requests[0].headers[0].second, "Bearer    ");
    EXPECT_EQ(transport->requests[0].url.toString(), QStringLiteral("https://api.example.com/v1/chat/completions?api-version=2"));
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(OpenAICompatibleAIClientTest, BothPassesPostTheSameEnvelopeAroundTheirOwnPrompt)
{
    settings.systemPronunciationAccent = QStringLiteral("british");
    const std::optional<QString> before = QStringLiteral("She ate an");
    const std::optional<QString> after = QStringLiteral("for lunch.");
    transport->enqueue(200, chatAnswer(goodLookupContent));
    transport->enqueue(200, chatAnswer(goodFastContent));

    const LookupResult full = waitForTask(
        client.lookup(QStringLiteral("apple"), before, after, LearningItemType::word, settings));
    const FastLookupResult fast = waitForTask(
        client.fastLookup(QStringLiteral("apple"), before, after, LearningItemType::word, settings));
    EXPECT_EQ(full.commonMeanings, QStringList({QStringLiteral("苹果"), QStringLiteral("苹果树")}));
    EXPECT_EQ(fast.primaryMeaning, QStringLiteral("苹果"));

    const QString prompts[] = {
        LookupPromptBuilder::prompt(QStringLiteral("apple"), before, after, LearningItemType::word,
                                    QStringLiteral("british")),
        LookupPromptBuilder::fastPrompt(QStringLiteral("apple"), before, after, LearningItemType::word),
    };
    ASSERT_EQ(transport->requests.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const HTTPRequest &request = transport->requests[i];
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.url, QUrl(settings.baseURL)) << "nothing is appended to the endpoint";
        EXPECT_EQ(request.timeout, 60s);
        const QList<std::pair<QByteArray, QByteArray>> headers{{"Authorization", "Bearer sk-test-0123456789"},
                                                              {"Content-Type", "application/json"}};
        EXPECT_EQ(request.headers, headers);

        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        EXPECT_EQ(body.keys(), QStringList({"messages", "model", "response_format", "temperature"}));
        EXPECT_EQ(body.value("model").toString(), QStringLiteral("gpt-4o-mini"));
        EXPECT_EQ(body.value("temperature").toDouble(), 0.2);
        EXPECT_EQ(body.value("response_format").toObject(), QJsonObject({{"type", "json_object"}}));
        const QJsonArray messages = body.value("messages").toArray();
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(messages[0].toObject(),
                  QJsonObject({{"role", "system"}, {"content", "你是严谨的英语学习助手，只输出用户要求的 JSON。"}}));
        EXPECT_EQ(messages[1].toObject(), QJsonObject({{"role", "user"}, {"content", prompts[i]}}));
    }

    // The accent reaches the full prompt only.
    EXPECT_NE(prompts[0], LookupPromptBuilder::prompt(QStringLiteral("apple"), before, after, LearningItemType::word,
                                                      QStringLiteral("american")));
}

TEST_F(OpenAICompatibleAIClientTest, ErrorStatusesFailAtOnceWithTheServicesShortenedMessage)
{
    const QString emoji = QStringLiteral("\U0001F34E");
    const struct {
        int status;
        QByteArray body;
        QString detail;
    } cases[] = {
        {429, R"({"error": {"message": "Rate limit"}})", "HTTP 429：Rate limit"},
        {500, "", "HTTP 500"},
        {401, "{\"message\": \"  Invalid API key \\n\"}", "HTTP 401：Invalid API key"},
        {400, R"({"error": "model not found"})", "HTTP 400：model not found"},
        {400, R"({"error": {"message": "nested"}, "message": "top"})", "HTTP 400：nested"},
        {400, R"({"error": {"code": 7}, "message": "top"})", "HTTP 400：top"},
        {503, R"({"error": {"code": 503}})", R"(HTTP 503：{"error": {"code": 503}})"},
        {502, "<html>Bad gateway</html>\n", "HTTP 502：<html>Bad gateway</html>"},
        {500, "\xff\xfe\x80 broken", "HTTP 500"},
        {500, " \n\t", "HTTP 500"},
        {404, QByteArray(501, 'x'), "HTTP 404：" + QString(500, 'x') + "..."},
        {404, QByteArray(500, 'x'), "HTTP 404：" + QString(500, 'x')},
        {404, emoji.repeated(600).toUtf8(), "HTTP 404：" + emoji.repeated(500) + "..."},
        {304, "", "HTTP 304"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.detail.toStdString());
        transport->requests.clear();
        log.lines.clear();
        transport->enqueue(c.status, c.body);
        EXPECT_EQ(lookupFailure(), AppError::aiRequestFailedDetail(c.detail));
        EXPECT_EQ(transport->requests.size(), 1) << "an HTTP failure is not retried";
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_EQ(log.normalized(0), QStringLiteral("AI request failed operation=lookup stage=http "
                                                    "endpoint=https://api.example.com/v1/chat/completions "
                                                    "model=gpt-4o-mini status=%1 elapsedMs=N detail=%2")
                                         .arg(c.status)
                                         .arg(c.detail));
    }
    EXPECT_EQ(AppError::aiRequestFailedDetail(QStringLiteral("HTTP 401：Invalid API key")).errorDescription(),
              QStringLiteral("AI 查询失败：HTTP 401：Invalid API key"));
}

TEST_F(OpenAICompatibleAIClientTest, AnUnparseableAnswerIsAskedForOnceMore)
{
    // Prose twice: two identical requests, then the parse failure of the second answer.
    transport->enqueue(200, chatAnswer("Sorry, I cannot help with that."));
    transport->enqueue(200, chatAnswer("Still no JSON here."));
    EXPECT_EQ(lookupFailure(), AppError::invalidAIResponse());
    ASSERT_EQ(transport->requests.size(), 2);
    EXPECT_EQ(transport->requests[0].body, transport->requests[1].body);
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_EQ(log.normalized(0), "AI request failed operation=lookup stage=responseParsing "
                                 "endpoint=https://api.example.com/v1/chat/completions model=gpt-4o-mini "
                                 "status=200 elapsedMs=N detail=attempt=2 content no complete JSON object bytes=19");

    // A broken envelope, then a good answer: the good answer, and nothing logged.
    transport->requests.clear();
    log.lines.clear();
    transport->enqueue(200, R"({"choices": []})");
    transport->enqueue(200, chatAnswer(goodLookupContent));
    EXPECT_EQ(lookup().contextualMeaning, QStringLiteral("苹果"));
    EXPECT_EQ(transport->requests.size(), 2);
    EXPECT_TRUE(log.lines.isEmpty());

    // Twice without the core meaning: the decoding stage is named.
    log.lines.clear();
    transport->enqueue(200, chatAnswer(R"({"examples": ["An apple a day."]})"));
    transport->enqueue(200, chatAnswer(R"({"examples": ["An apple a day."]})"));
    EXPECT_EQ(lookupFailure(), AppError::invalidAIResponse());
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral(" detail=attempt=2 decoding "))) << log.lines[0].toStdString();

    // The retry meets the status check and the transport like the first request.
    log.lines.clear();
    transport->enqueue(200, chatAnswer("prose"));
    transport->enqueue(503, R"({"error": {"message": "overloaded"}})");
    EXPECT_EQ(lookupFailure(), AppError::aiRequestFailedDetail(QStringLiteral("HTTP 503：overloaded")));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral(" stage=http "))) << log.lines[0].toStdString();

    transport->enqueue(200, chatAnswer("prose"));
    transport->enqueue(200, chatAnswer("prose"));
    EXPECT_THROW(waitForTask(client.fastLookup(QStringLiteral("apple"), std::nullopt, std::nullopt,
                                               LearningItemType::word, settings)),
                 AppError);
}

TEST_F(OpenAICompatibleAIClientTest, TransportFailuresBecomeNetworkFailuresAndCancellationsStaySilent)
{
    const auto networkLine = [](const QString &detail) {
        return "AI request failed operation=lookup stage=network endpoint=https://api.example.com/v1/chat/completions "
               "model=gpt-4o-mini status=- elapsedMs=N detail="
               + detail;
    };

    transport->enqueueFailure(TransportError(QNetworkReply::TimeoutError, QStringLiteral("timed out")));
    const AppError timedOut = lookupFailure();
    EXPECT_EQ(timedOut.errorDescription(), QStringLiteral("AI 查询失败：网络请求失败：请求超时（timedOut）"));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_EQ(log.normalized(0), networkLine(QStringLiteral("网络请求失败：请求超时（timedOut）")));

    log.lines.clear();
    transport->enqueueFailure(TransportError(QNetworkReply::ProtocolFailure, QStringLiteral("Garbled reply")));
    EXPECT_EQ(lookupFailure(), AppError::aiRequestFailedDetail(QStringLiteral("网络请求失败：Garbled reply（399）")));
    transport->enqueueFailure(std::runtime_error("resolver crashed"));
    EXPECT_EQ(lookupFailure(), AppError::aiRequestFailedDetail(QStringLiteral("网络请求失败：resolver crashed")));
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_EQ(log.normalized(1), networkLine(QStringLiteral("网络请求失败：resolver crashed")));

    // A network failure on the retry is not retried again.
    log.lines.clear();
    transport->requests.clear();
    transport->enqueue(200, chatAnswer("prose"));
    transport->enqueueFailure(TransportError(QNetworkReply::ConnectionRefusedError, QStringLiteral("refused")));
    EXPECT_EQ(lookupFailure(),
              AppError::aiRequestFailedDetail(QStringLiteral("网络请求失败：无法连接服务器（cannotConnectToHost）")));
    EXPECT_EQ(transport->requests.size(), 2);

    log.lines.clear();
    transport->enqueue(HTTPResponse{chatAnswer(goodLookupContent), std::nullopt});
    EXPECT_EQ(lookupFailure(), AppError::aiRequestFailedDetail(QStringLiteral("服务没有返回有效 HTTP 响应。")));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_EQ(log.normalized(0), "AI request failed operation=lookup stage=response "
                                 "endpoint=https://api.example.com/v1/chat/completions model=gpt-4o-mini "
                                 "status=- elapsedMs=N detail=服务没有返回有效 HTTP 响应");

    log.lines.clear();
    transport->enqueueFailure(CancellationError());
    EXPECT_THROW(lookup(), CancellationError);
    transport->enqueueFailure(TransportError(QNetworkReply::OperationCanceledError, QStringLiteral("aborted")));
    EXPECT_THROW(lookup(), CancellationError);
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST(OpenAICompatibleAIClientLogTest, TheFailureLineHidesCredentialsAndCountsWholeMilliseconds)
{
    FailureLog log;
    const auto startedAt = std::chrono::steady_clock::now() - 1500ms;
    OpenAICompatibleAIClient::logFailure(
        QStringLiteral("dailyRecommendation"), QStringLiteral("http"),
        QUrl(QStringLiteral("https://user:secret@api.example.com:8443/v1/chat/completions?key=sk-1#part")),
        QStringLiteral("qwen-plus"), startedAt, 401, QStringLiteral("HTTP 401"), log.logger());
    OpenAICompatibleAIClient::logFailure(QStringLiteral("lookup"), QStringLiteral("configuration"), std::nullopt,
                                         QString(), startedAt, std::nullopt, QStringLiteral("invalidBaseURL"),
                                         log.logger());
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_EQ(log.normalized(0), "AI request failed operation=dailyRecommendation stage=http "
                                 "endpoint=https://api.example.com:8443/v1/chat/completions model=qwen-plus "
                                 "status=401 elapsedMs=N detail=HTTP 401");
    EXPECT_EQ(log.normalized(1), "AI request failed operation=lookup stage=configuration endpoint=- model=- "
                                 "status=- elapsedMs=N detail=invalidBaseURL");
    const qint64 elapsed = log.elapsedMs(0);
    EXPECT_GE(elapsed, 1500);
    EXPECT_LT(elapsed, 1500 + 1000);
}

} // namespace
