/*
 * Each late update copies the source label's text to this object's own label, if both exist and
 * differ.
 */
#include "content/steady_label.h"

#include "engine/core/game_object.h"
#include "engine/ui/text.h"

namespace content {

void SteadyLabel::LateUpdate() {
  const engine::Text* source = _source.Get();
  auto* own = _own.Get(gameObject());
  if (source != nullptr && own != nullptr && own->GetText() != source->GetText()) own->SetText(source->GetText());
}

}  // namespace content
