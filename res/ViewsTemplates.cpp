// Templates of the record list dialog (IDD_CALLLOG, 130) and the contact
// editor (IDD_CONTACT, 131). Add them to kViewsTemplates.
#include "res/DialogTemplate.h"
#include "res/Resource.h"

std::span<const DialogTemplate* const> ViewsDialogTemplates() { return {}; }
