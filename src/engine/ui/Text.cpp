/*
 * Registers the label's loadable fields and picks what a dump shows of it, the text and the
 * colour.
 */
#include "engine/ui/Text.h"

namespace th {

void Text::Register(TypeRegistry& types) {
    types.Register<Text>("Text")
        .Field("text", &Text::text)
        .Field("color", &Text::color)
        .Field("fontSize", &Text::fontSize)
        .Within(0, 1000)  // pixels at the canvas's reference resolution
        .Field("alignment", &Text::alignment)
        .Field("raycastTarget", &Text::raycastTarget)
        .Describe([](const Text& t, Json& j) {
            j["text"] = t.text;
            // The colour uses its field conversion rather than a format of its own.
            j["color"] = FieldTraits<Color>::ToJson(t.color);
        });
}

}  // namespace th
