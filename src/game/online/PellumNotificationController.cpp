#include "game/online/PellumNotificationController.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Settings.h"
#include "engine/push/PushClient.h"
#include "engine/ui/Text.h"
#include "game/state/SettingKeys.h"

namespace th {

namespace {

// The message entry shown to the player, and what stands for it when a message has none.
constexpr const char* kDataKey = "dataString";
constexpr const char* kNoDataText = "No Data Text!";
// A notice is a line or two: a longer text from the server is cut (at a letter's boundary).
constexpr size_t kNoticeBytes = 160;
// The log lines of the server's answer to a send request.
constexpr const char* kSentLine = "Successfully Sent Message With Delay!\nFrom web server: ";
constexpr const char* kFailedLine = "Error: Failed to Send Message.\nFrom web server: ";

// The text as the notice shows it: control characters (line breaks, tabs) as spaces, cut with "...".
std::string NoticeOf(const std::string& text) {
    std::string out;
    for (unsigned char c : text) out += (c < 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c);
    if (out.size() > kNoticeBytes) {
        size_t cut = kNoticeBytes;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out = out.substr(0, cut) + "...";
    }
    return out;
}

}  // namespace

void PellumNotificationController::Awake() {
    const Settings* given = engine().systems().Find<Settings>();
    webServer = given ? given->Get(settings::kNotificationServerUrl) : std::string();
}

void PellumNotificationController::Start() {
    if (PushClient* push = engine().systems().Find<PushClient>()) {
        // The handlers hold a weak handle: a component that has ended is never called.
        Ref<PellumNotificationController> self = RefOf(*this);
        tokenHandler_ = push->AddTokenHandler([self](PushClient& sender, const std::string& token) {
            if (auto* c = self.Get()) c->OnTokenReceived(sender, token);
        });
        messageHandler_ = push->AddMessageHandler([self](PushClient& sender, const PushMessage& e) {
            if (auto* c = self.Get()) c->OnMessageReceived(sender, e);
        });
    }
    engine().SetFullScreen(false);
}

void PellumNotificationController::OnDestroy() {
    if (PushClient* push = engine().systems().Find<PushClient>()) {
        push->RemoveHandler(tokenHandler_);
        push->RemoveHandler(messageHandler_);
    }
}

void PellumNotificationController::OnTokenReceived(PushClient& sender, const std::string& token) {
    LogInfo("Received Registration Token: " + token);
    sender.Subscribe(kTopic);
}

void PellumNotificationController::OnMessageReceived(PushClient&, const PushMessage& e) {
    LogInfo("Received a new message from: " + OutsideText(e.from));
    auto entry = e.data.find(kDataKey);
    std::string dataString = entry == e.data.end() ? kNoDataText : entry->second;
    // Only a message that carries a text of its own puts it in front of the player; the stand-in is not
    // news to anyone.
    if (entry == e.data.end() || dataString.empty()) return;
    if (Text* text = NoticeText.Get()) text->text = NoticeOf(dataString);
    if (Entity* panel = NoticePanel.Get()) panel->SetActive(true);
    CancelInvoke();
    Invoke("CloseNotice", NoticeSeconds);
}

void PellumNotificationController::CloseNotice() {
    CancelInvoke();
    if (Entity* panel = NoticePanel.Get()) panel->SetActive(false);
}

void PellumNotificationController::OnButtonSendDelayedMessage() {
    LogInfo("Sending Message");
    StartRoutine(SendDelayedMessage());
}

Routine PellumNotificationController::SendDelayedMessage() {
    HttpClient* http = engine().systems().Find<HttpClient>();
    if (webServer.empty() || !http) {
        LogError(std::string("Error: Failed to Send Message.\nFrom web server: no ") +
                 settings::kNotificationServerUrl + " in the settings");
        co_return;
    }
    std::shared_ptr<HttpRequest> request = http->PostForm(webServer + kScript, {{"recipient", kTopic}});
    co_await WaitForRequest(*request);
    const HttpResult& result = request->Result();
    const std::string line = AnswerLogLine(result, kSentLine, kFailedLine);
    if (result.ok)
        LogInfo(line);
    else
        LogError(line);
}

void PellumNotificationController::Register(TypeRegistry& types) {
    types.Register<PellumNotificationController>("PellumNotificationController")
        .Field("NoticePanel", &PellumNotificationController::NoticePanel)
        .Field("NoticeText", &PellumNotificationController::NoticeText)
        .Field("NoticeSeconds", &PellumNotificationController::NoticeSeconds)
        .Op("OnButtonSendDelayedMessage", &PellumNotificationController::OnButtonSendDelayedMessage)
        .Op("CloseNotice", &PellumNotificationController::CloseNotice);
}

}  // namespace th
