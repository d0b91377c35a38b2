# Sources of src/engine/ui
list(APPEND ENGINE_SOURCES
  ui/Button.cpp
  ui/Canvas.cpp
  ui/Dropdown.cpp
  ui/Image.cpp
  ui/InputField.cpp
  ui/OverlayLayer.cpp
  ui/PointerArea.cpp
  ui/RectTransform.cpp
  ui/Text.cpp
  ui/Toggle.cpp
  ui/UiEnum.cpp
  ui/UiEvent.cpp
  ui/UiEventSystem.cpp
  ui/UiScript.cpp
  ui/UiTypes.cpp
)
