#include "ai/OpenAICompatibleAIClient.h"

#include "ai/LookupPromptBuilder.h"
#include "network/QNetworkAccessManagerHTTPTransport.h"
#include "network/TransportError.h"
#include "support/CoroutineTestSupport.h"
#include "support/LoopbackHTTPServer.h"
#include "support/TestSupport.h"
#include "foundation/AppError.h"
#include "foundation/CancellationError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <variant>

using namespace std::chrono_literals;
using Response = LoopbackHTTPServer::Response;

namespace {

const QString goodContent = QStringLiteral(R"({"contextualMeaning":"苹果","commonMeanings":["苹果","苹果树"]})");
const QString endpoint = QStringLiteral("https://api.example.com/v1/chat/completions");

QByteArray chatAnswer(const QString &content)
{
    const QJsonObject choice{{"message", QJsonObject{{"role", "assistant"}, {"content", content}}}};
    return QJsonDocument(QJsonObject{{"choices", QJsonArray{choice}}}).toJson(QJsonDocument::Compact);
}

// Records every request and answers with the next queued response or exception.
class FakeHTTPTransport : public HTTPTransport {
public:
    void enqueue(int status, QByteArray body) { outcomes.emplace_back(HTTPResponse{std::move(body), status}); }
    template <typename Exception>
    void fail(Exception exception) { outcomes.emplace_back(std::make_exception_ptr(std::move(exception))); }

    QCoro::Task<HTTPResponse> data(HTTPRequest request, CancellationToken) override
    {
        requests.push_back(std::move(request));
        if (outcomes.empty())
            throw std::logic_error("unexpected request");
        auto outcome = std::move(outcomes.front());
        outcomes.pop_front();
        if (auto *failure = std::get_if<std::exception_ptr>(&outcome))
            std::rethrow_exception(*failure);
        co_return std::get<HTTPResponse>(std::move(outcome));
    }

    QList<HTTPRequest> requests;
    std::deque<std::variant<HTTPResponse, std::exception_ptr>> outcomes;
};

class OpenAICompatibleAIClientTest : public ::testing::Test {
protected:
    OpenAICompatibleAIClientTest()
    {
        settings.apiKey = QStringLiteral("sk-test-0123456789");
        settings.aiModel = QStringLiteral("gpt-4o-mini");
        settings.baseURL = endpoint;
    }

    QCoro::Task<LookupResult> start(OpenAICompatibleAIClient &client, CancellationToken cancellation = {})
    {
        return client.lookup(QStringLiteral("apple"), std::nullopt, std::nullopt, LearningItemType::word, settings,
                             cancellation);
    }
    AppError failure(OpenAICompatibleAIClient &client)
    {
        try {
            waitForTask(start(client));
        } catch (const AppError &error) {
            return error;
        }
        ADD_FAILURE() << "the lookup did not fail with an AppError";
        return AppError::selectedTextUnavailable();
    }
    AppError failure() { return failure(client); }

    // The only log line, its elapsed time (which no test can predict) replaced by "N".
    QString loggedLine()
    {
        EXPECT_EQ(lines.size(), 1);
        static const QRegularExpression elapsed(QStringLiteral("elapsedMs=\\d+"));
        const QString line = lines.isEmpty() ? QString() : QString(lines.takeFirst()).replace(elapsed, "elapsedMs=N");
        lines.clear();
        return line;
    }

    std::shared_ptr<FakeHTTPTransport> transport = std::make_shared<FakeHTTPTransport>();
    QStringList lines;
    OpenAICompatibleAIClient::FailureLogger logger = [this](const QString &line) { lines.append(line); };
    OpenAICompatibleAIClient client{transport, logger};
    UserSettings settings;
};

TEST_F(OpenAICompatibleAIClientTest, UnusableSettingsFailBeforeAnythingIsSent)
{
    const struct {
        QString apiKey, model, baseURL, detail;
    } cases[] = {
        {"", "", endpoint, "invalidAISettings hasApiKey=false hasModel=false"},
        {"", "gpt-4o-mini", endpoint, "invalidAISettings hasApiKey=false hasModel=true"},
        {"sk-test\r\nX-Forwarded-For: 10.0.0.1", "gpt-4o-mini", endpoint, "invalidAPIKey"},
        {"sk-test", "gpt-4o-mini", "ftp://api.example.com/v1/chat/completions", "invalidBaseURL"},
        {"sk-test", "gpt-4o-mini", "http:///v1/chat/completions", "invalidBaseURL"},
        {"sk-test", "gpt-4o-mini", " " + endpoint, "invalidBaseURL"},
        {"sk-test", "gpt-4o-mini", endpoint + "\n", "invalidBaseURL"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.detail.toStdString() + " url=" + c.baseURL.toStdString());
        settings.apiKey = c.apiKey;
        settings.aiModel = c.model;
        settings.baseURL = c.baseURL;
        EXPECT_EQ(failure(), AppError::invalidAISettings());
        EXPECT_EQ(loggedLine(), QStringLiteral("AI request failed operation=lookup stage=configuration endpoint=- "
                                               "model=%1 status=- elapsedMs=N detail=%2")
                                    .arg(c.model.isEmpty() ? "-" : c.model, c.detail));
    }
    EXPECT_TRUE(transport->requests.isEmpty());

    // Present but blank is not empty: the service judges such a key.
    settings = {};
    settings.apiKey = QStringLiteral("   ");
    settings.aiModel = QStringLiteral("m");
    settings.baseURL = QStringLiteral("HTTPS://api.example.com/v1/chat/completions?api-version=2");
    transport->enqueue(200, chatAnswer(goodContent));
    EXPECT_EQ(waitForTask(start(client)).contextualMeaning, QStringLiteral("苹果"));
    EXPECT_EQ(transport->requests.at(0).headers.at(0).second, "Bearer    ");
    EXPECT_EQ(transport->requests.at(0).url.toString(), settings.baseURL.toLower());
}

TEST_F(OpenAICompatibleAIClientTest, BothPassesPostTheSameEnvelopeAroundTheirOwnPrompt)
{
    settings.systemPronunciationAccent = QStringLiteral("british");
    const std::optional<QString> before = QStringLiteral("She ate an"), after = QStringLiteral("for lunch.");
    transport->enqueue(200, chatAnswer(goodContent));
    transport->enqueue(200, chatAnswer(R"({"primaryMeaning":"苹果"})"));
    EXPECT_EQ(waitForTask(client.lookup("apple", before, after, LearningItemType::word, settings)).commonMeanings,
              QStringList({"苹果", "苹果树"}));
    EXPECT_EQ(waitForTask(client.fastLookup("apple", before, after, LearningItemType::word, settings)).primaryMeaning,
              QStringLiteral("苹果"));

    // The accent reaches the full prompt only.
    const QString prompts[] = {
        LookupPromptBuilder::prompt("apple", before, after, LearningItemType::word, QStringLiteral("british")),
        LookupPromptBuilder::fastPrompt("apple", before, after, LearningItemType::word),
    };
    ASSERT_EQ(transport->requests.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const HTTPRequest &request = transport->requests[i];
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.url, QUrl(endpoint));
        EXPECT_EQ(request.timeout, 60s);
        EXPECT_EQ(request.headers, (QList<std::pair<QByteArray, QByteArray>>{
                                       {"Authorization", "Bearer sk-test-0123456789"},
                                       {"Content-Type", "application/json"}}));
        const QJsonObject expectedBody{
            {"model", "gpt-4o-mini"},
            {"messages", QJsonArray{QJsonObject{{"role", "system"},
                                                {"content", "你是严谨的英语学习助手，只输出用户要求的 JSON。"}},
                                    QJsonObject{{"role", "user"}, {"content", prompts[i]}}}},
            {"temperature", 0.2},
            {"response_format", QJsonObject{{"type", "json_object"}}},
        };
        EXPECT_EQ(QJsonDocument::fromJson(request.body).object(), expectedBody) << i;
    }
}

TEST_F(OpenAICompatibleAIClientTest, ErrorStatusesFailAtOnceWithTheServicesShortenedMessage)
{
    const QString apple = QStringLiteral("\U0001F34E");
    const struct {
        int status;
        QByteArray body;
        QString detail;
    } cases[] = {
        {429, R"({"error": {"message": "Rate limit"}})", "HTTP 429：Rate limit"},
        {500, "", "HTTP 500"},
        {401, "{\"message\": \"  Invalid API key \\n\"}", "HTTP 401：Invalid API key"},
        {400, R"({"error": "model not found"})", "HTTP 400：model not found"},
        {400, R"({"error": {"code": 7}, "message": "top"})", "HTTP 400：top"},
        {502, "<html>Bad gateway</html>\n", "HTTP 502：<html>Bad gateway</html>"},
        {500, "\xff\xfe broken", "HTTP 500"},
        {404, QByteArray(501, 'x'), "HTTP 404：" + QString(500, 'x') + "..."},
        {404, apple.repeated(501).toUtf8(), "HTTP 404：" + apple.repeated(500) + "..."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.detail.toStdString());
        transport->enqueue(c.status, c.body);
        EXPECT_EQ(failure(), AppError::aiRequestFailedDetail(c.detail));
        EXPECT_EQ(loggedLine(), QStringLiteral("AI request failed operation=lookup stage=http endpoint=%1 "
                                               "model=gpt-4o-mini status=%2 elapsedMs=N detail=%3")
                                    .arg(endpoint)
                                    .arg(c.status)
                                    .arg(c.detail));
    }
    EXPECT_EQ(transport->requests.size(), qsizetype(std::size(cases))) << "no HTTP failure is retried";
}

TEST_F(OpenAICompatibleAIClientTest, AnUnparseableAnswerIsAskedForOnceMore)
{
    transport->enqueue(200, chatAnswer("Sorry, I cannot help with that."));
    transport->enqueue(200, chatAnswer("Still no JSON here."));
    EXPECT_EQ(failure(), AppError::invalidAIResponse());
    ASSERT_EQ(transport->requests.size(), 2);
    EXPECT_EQ(transport->requests[0].body, transport->requests[1].body);
    EXPECT_EQ(loggedLine(), "AI request failed operation=lookup stage=responseParsing endpoint=" + endpoint
                                + " model=gpt-4o-mini status=200 elapsedMs=N detail=attempt=2 content no complete "
                                  "JSON object bytes=19");

    transport->enqueue(200, R"({"choices": []})");
    transport->enqueue(200, chatAnswer(goodContent));
    EXPECT_EQ(waitForTask(start(client)).contextualMeaning, QStringLiteral("苹果"));
    EXPECT_TRUE(lines.isEmpty());

    // The retry meets the status check like the first request.
    transport->enqueue(200, chatAnswer("prose"));
    transport->enqueue(503, R"({"error": {"message": "overloaded"}})");
    EXPECT_EQ(failure(), AppError::aiRequestFailedDetail(QStringLiteral("HTTP 503：overloaded")));
    const QString line = loggedLine();
    EXPECT_TRUE(line.contains(" stage=http ") && line.contains(" status=503 ")) << line.toStdString();
    EXPECT_EQ(transport->requests.size(), 6);
}

TEST_F(OpenAICompatibleAIClientTest, TransportFailuresBecomeNetworkFailuresAndCancellationsStaySilent)
{
    const QString networkLine = "AI request failed operation=lookup stage=network endpoint=" + endpoint
                                + " model=gpt-4o-mini status=- elapsedMs=N detail=";
    transport->fail(TransportError(QNetworkReply::TimeoutError, QStringLiteral("timed out")));
    EXPECT_EQ(failure().errorDescription(), QStringLiteral("AI 查询失败：网络请求失败：请求超时（timedOut）"));
    EXPECT_EQ(loggedLine(), networkLine + "网络请求失败：请求超时（timedOut）");

    transport->fail(std::runtime_error("resolver crashed"));
    EXPECT_EQ(failure(), AppError::aiRequestFailedDetail(QStringLiteral("网络请求失败：resolver crashed")));
    EXPECT_EQ(loggedLine(), networkLine + "网络请求失败：resolver crashed");

    transport->outcomes.emplace_back(HTTPResponse{chatAnswer(goodContent), std::nullopt});
    EXPECT_EQ(failure(), AppError::aiRequestFailedDetail(QStringLiteral("服务没有返回有效 HTTP 响应。")));
    EXPECT_TRUE(loggedLine().endsWith(" stage=response endpoint=" + endpoint
                                      + " model=gpt-4o-mini status=- elapsedMs=N detail=服务没有返回有效 HTTP 响应"));

    transport->fail(CancellationError());
    EXPECT_THROW(waitForTask(start(client)), CancellationError);
    transport->fail(TransportError(QNetworkReply::OperationCanceledError, QStringLiteral("aborted")));
    EXPECT_THROW(waitForTask(start(client)), CancellationError);
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(OpenAICompatibleAIClientTest, TheFailureLineHidesCredentialsAndCountsWholeMilliseconds)
{
    OpenAICompatibleAIClient::logFailure(
        "dailyRecommendation", "http", QUrl("https://user:secret@api.example.com:8443/v1/chat?key=sk-1#part"),
        "qwen-plus", std::chrono::steady_clock::now() - 1500ms, 401, "HTTP 401", logger);
    ASSERT_EQ(lines.size(), 1);
    const qint64 elapsed = QRegularExpression("elapsedMs=(\\d+)").match(lines[0]).captured(1).toLongLong();
    EXPECT_TRUE(elapsed >= 1500 && elapsed < 2500) << elapsed;
    EXPECT_EQ(loggedLine(), "AI request failed operation=dailyRecommendation stage=http "
                            "endpoint=https://api.example.com:8443/v1/chat model=qwen-plus status=401 elapsedMs=N "
                            "detail=HTTP 401");
}

// Over the application's real transport and a server on 127.0.0.1.
TEST_F(OpenAICompatibleAIClientTest, OverHTTPStatusesRetriesTimeOutsAndRefusalsBehaveTheSame)
{
    LoopbackHTTPServer server;
    ASSERT_TRUE(server.isListening());
    QNetworkAccessManager manager;
    OpenAICompatibleAIClient real(std::make_shared<QNetworkAccessManagerHTTPTransport>(&manager, 64 * 1024), logger,
                                  300ms);
    settings.baseURL = server.url(QStringLiteral("/v1/chat/completions")).toString();

    server.enqueue(Response::withBody(200, chatAnswer("Here you go:")));
    server.enqueue(Response::withBody(200, chatAnswer("```json\n" + goodContent + "\n```")));
    EXPECT_EQ(waitForTask(start(real)).contextualMeaning, QStringLiteral("苹果"));
    EXPECT_EQ(server.requests().size(), 2);
    server.enqueue(Response::withBody(429, R"({"error": {"message": "Rate limit"}})"));
    EXPECT_EQ(failure(real), AppError::aiRequestFailedDetail(QStringLiteral("HTTP 429：Rate limit")));
    EXPECT_EQ(server.requests().size(), 3);
    lines.clear();

    Response late = Response::withBody(200, chatAnswer(goodContent));
    late.delay = 5s;
    server.route("/late", late);
    settings.baseURL = server.url(QStringLiteral("/late")).toString();
    EXPECT_EQ(failure(real).errorDescription(), QStringLiteral("AI 查询失败：网络请求失败：请求超时（timedOut）"));
    EXPECT_TRUE(loggedLine().contains(" stage=network "));

    Response huge;
    huge.fillerBytes = 1024 * 1024;
    server.route("/huge", huge);
    settings.baseURL = server.url(QStringLiteral("/huge")).toString();
    EXPECT_TRUE(failure(real).payload().startsWith(QStringLiteral("网络请求失败：响应体超过 64 KiB 上限（")));
    lines.clear();

    QTcpServer probe; // a port that was just free: nothing listens there
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    settings.baseURL = QStringLiteral("http://127.0.0.1:%1/v1/chat/completions").arg(probe.serverPort());
    probe.close();
    EXPECT_EQ(failure(real),
              AppError::aiRequestFailedDetail(QStringLiteral("网络请求失败：无法连接服务器（cannotConnectToHost）")));
}

TEST_F(OpenAICompatibleAIClientTest, OverHTTPALookupCanBeCancelledAndOutlivesItsClient)
{
    LoopbackHTTPServer server;
    QNetworkAccessManager manager;
    auto real = std::make_unique<OpenAICompatibleAIClient>(
        std::make_shared<QNetworkAccessManagerHTTPTransport>(&manager), logger);
    Response late = Response::withBody(200, chatAnswer(goodContent));
    late.delay = 5s;
    server.route("/late", late);
    settings.baseURL = server.url(QStringLiteral("/late")).toString();

    CancellationToken token;
    QTimer::singleShot(100ms, [token] { token.cancel(); });
    EXPECT_THROW(waitForTask(start(*real, token)), CancellationError);
    EXPECT_TRUE(lines.isEmpty());

    late.delay = 200ms;
    server.route("/soon", late);
    settings.baseURL = server.url(QStringLiteral("/soon")).toString();
    QCoro::Task<LookupResult> pending = start(*real);
    real.reset();
    EXPECT_EQ(waitForTask(std::move(pending)).contextualMeaning, QStringLiteral("苹果"));
}

} // namespace
