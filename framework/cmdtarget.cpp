/*
 * Finds the handler bound to a message by walking a chain of static tables from a class to its
 * bases, then calls it. Commands enter through OnCmdMsg as WM_COMMAND, and the virtual
 * GetMessageMap supplies the object's own map, so a derived entry hides a base entry for the same
 * message, code and id.
 */
#include "cmdtarget.h"

namespace {

const MessageMapEntry rootEntries[] = {{0, 0, 0, 0, nullptr}};
// The null base ends every walk that reaches the root.
const MessageMap rootMap = {nullptr, rootEntries};

}  // namespace

const MessageMapEntry* FindMessageEntry(const MessageMap* map, UINT message, UINT code, UINT id) {
  for (; map != nullptr; map = map->base != nullptr ? map->base() : nullptr) {
    for (const MessageMapEntry* entry = map->entries; entry->handler != nullptr; ++entry) {
      if (entry->message == message && entry->code == code && entry->firstId <= id &&
          id <= entry->lastId)
        return entry;
    }
  }
  return nullptr;
}

BOOL DispatchToHandler(CCmdTarget* target, const MessageMap* map, UINT message, UINT code, UINT id,
                       WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const MessageMapEntry* entry = FindMessageEntry(map, message, code, id);
  if (entry == nullptr) return FALSE;
  const LRESULT result = entry->handler(target, wParam, lParam);
  // Callers that need no result, such as OnCmdMsg, pass null.
  if (pResult != nullptr) *pResult = result;
  return TRUE;
}

UINT CommandCode(WPARAM wParam, LPARAM lParam) {
  // An accelerator has 1 in the high word, which would miss the ON_COMMAND entries bound to code
  // 0.
  return lParam == 0 ? 0 : HIWORD(wParam);
}

const MessageMap* CCmdTarget::GetThisMessageMap() { return &rootMap; }

const MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode) {
  return DispatchToHandler(this, GetMessageMap(), WM_COMMAND, static_cast<UINT>(nCode), nID,
                           MAKEWPARAM(nID, nCode), 0, nullptr);
}
