/*
 * Answers resource lookups by id with a linear search through tables set by SetModuleResources.
 * Only the pointer is kept, so the tables must outlive their use; until it is set, the lookups
 * return null.
 */
#include "platform/resources.h"

namespace {

const ModuleResources* moduleResources = nullptr;

}  // namespace

void SetModuleResources(const ModuleResources* resources) { moduleResources = resources; }

const DialogTemplate* FindDialogResource(int id) {
  if (!moduleResources) return nullptr;
  for (int i = 0; i < moduleResources->dialogCount; ++i) {
    // With duplicate ids the first entry wins.
    if (moduleResources->dialogs[i]->id == id) return moduleResources->dialogs[i];
  }
  return nullptr;
}

const IconGroup* FindIconResource(int id) {
  if (!moduleResources) return nullptr;
  for (int i = 0; i < moduleResources->iconCount; ++i) {
    if (moduleResources->icons[i]->id == id) return moduleResources->icons[i];
  }
  return nullptr;
}

const IconGroup* ProgramIconResource() {
  return moduleResources && moduleResources->iconCount > 0 ? moduleResources->icons[0] : nullptr;
}
