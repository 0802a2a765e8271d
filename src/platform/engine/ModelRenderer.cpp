/*
 * Fills a renderer's model, colour, texture and visibility from scene fields, then has the base
 * class read the material.
 */
#include "platform/engine/ModelRenderer.h"

#include "platform/engine/ComponentRegistry.h"

namespace platform {

KELVARD_COMPONENT(ModelRenderer);

void ModelRenderer::ApplyFields(const SceneFields& fields) {
  fields.Get("model", model);
  fields.Get("color", color);
  fields.Get("texture", texture);
  fields.Get("visible", visible);
  ApplyMaterialField(fields);
}

}  // namespace platform
