# Sources of src/engine/push
list(APPEND ENGINE_SOURCES
  push/BrokerAddress.cpp
  push/InstallationId.cpp
  push/MqttLink.cpp
  push/PushClient.cpp
  push/PushMessage.cpp
)
