#pragma once
// Push notifications in the menu. When the scene starts it hooks the push client's token-received and
// message-received events and turns the display's full-screen mode off. Each registration token is
// logged and answered with a subscription to the broadcast topic "/topics/all"; each message is logged
// with its sender, and its "dataString" entry, when it has one, is shown to the player in a small notice
// panel that closes by itself after `NoticeSeconds` (or when tapped).
//
// `OnButtonSendDelayedMessage` (the settings panel's "Test notification" button) asks the notification
// web server, the setting "notificationServerUrl", to push a message to the topic after a delay; every
// press sends its own request and logs its own outcome. The game neither waits for the push nor checks
// that it arrives.
//
// The component sits on an entity that stays active while panels come and go, so that requests in
// flight still log their outcome.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace th {

class PushClient;
class Text;
class TypeRegistry;
struct PushMessage;

class PellumNotificationController : public Component {
public:
    static constexpr const char* kScript = "/PushNotificationsTutorial/SendNotificationWithDelay.php";
    static constexpr const char* kTopic = "/topics/all";

    // The notice panel and its text label (scene content).
    Ref<Entity> NoticePanel;
    Ref<Text> NoticeText;
    // Seconds of game time a notice stays up.
    float NoticeSeconds = 6.0f;

    // The notification web server's address, from the settings; fixed once the component exists.
    std::string webServer;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnTokenReceived(PushClient& sender, const std::string& token);
    void OnMessageReceived(PushClient& sender, const PushMessage& e);
    void OnButtonSendDelayedMessage();
    // Posts the request and logs its outcome.
    Routine SendDelayedMessage();
    // Hides the notice panel; called by name when its time is up, and by a tap on it.
    void CloseNotice();

    static void Register(TypeRegistry& types);

private:
    uint64_t tokenHandler_ = 0;
    uint64_t messageHandler_ = 0;
};

}  // namespace th
