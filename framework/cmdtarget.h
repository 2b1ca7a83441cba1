// Command targets and their message maps.
//
// A class with a message map declares DECLARE_MESSAGE_MAP() and lists its entries between
// BEGIN_MESSAGE_MAP(Class, Base) and END_MESSAGE_MAP(). Each entry binds a message (and for
// WM_COMMAND a notification code and a control id) to a member function of Class; the entry
// carries a small adapter that unpacks the message's parameters for that member. Lookup walks
// the class's own map first, then its base's, up to CCmdTarget's.
#pragma once

#include "object.h"

// Marks the message handlers of a class (they are ordinary members).
#define afx_msg

class CCmdTarget;

// Calls the bound member on target with the message's parameters; returns the message result.
using MessageHandler = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

struct MessageMapEntry {
  UINT message;      // window message, WM_COMMAND for commands and notifications
  UINT code;         // notification code of a WM_COMMAND entry (0 for commands), else 0
  UINT firstId;      // id range of a WM_COMMAND entry, else 0 and 0
  UINT lastId;
  MessageHandler handler;  // null in the closing entry
};

struct MessageMap {
  const MessageMap* (*base)();     // the base class's map; null for the root
  const MessageMapEntry* entries;  // closed by an entry with a null handler
};

// The first entry of map or of its bases that binds message with this code and id, or null.
const MessageMapEntry* FindMessageEntry(const MessageMap* map, UINT message, UINT code, UINT id);
// Runs target's handler for message, code and id, found through its map (own entries before its
// bases'), storing the handler's result; FALSE when no entry binds it. The one place where
// messages and commands meet their handlers.
BOOL DispatchToHandler(CCmdTarget* target, const MessageMap* map, UINT message, UINT code, UINT id,
                       WPARAM wParam, LPARAM lParam, LRESULT* pResult);

// The notification code that a command's WM_COMMAND carries: menus and accelerators count as
// plain commands (0), controls send their own code.
UINT CommandCode(WPARAM wParam, LPARAM lParam);

// The root of everything that receives commands.
class CCmdTarget : public CObject {
 public:
  CCmdTarget() = default;

  // Runs this object's handler for command nID with notification nCode; FALSE when its map
  // has none. Classes that pass commands on to other targets override it.
  virtual BOOL OnCmdMsg(UINT nID, int nCode);

 protected:
  static const MessageMap* GetThisMessageMap();
  // The object's message map, searched by OnCmdMsg and window dispatch.
  virtual const MessageMap* GetMessageMap() const;
};

#define DECLARE_MESSAGE_MAP()                        \
 protected:                                          \
  static const MessageMap* GetThisMessageMap();      \
  const MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
  const MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); }   \
  const MessageMap* theClass::GetThisMessageMap() {                                   \
    using ThisClass [[maybe_unused]] = theClass;                                      \
    using TheBaseClass = baseClass;                                                   \
    static const MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                  \
      {0, 0, 0, 0, nullptr}};                                              \
    static const MessageMap map = {&TheBaseClass::GetThisMessageMap, entries}; \
    return &map;                                                           \
  }

// A command with id: void handler().
#define ON_COMMAND(id, memberFxn) ON_CONTROL(0, id, memberFxn)

// A notification code from the control with id: void handler().
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                    \
  {WM_COMMAND, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id),             \
   static_cast<UINT>(id), [](CCmdTarget* target, WPARAM, LPARAM) -> LRESULT {     \
     void (ThisClass::*fn)() = memberFxn;                                         \
     (static_cast<ThisClass*>(target)->*fn)();                                    \
     return 0;                                                                    \
   }},

// A click on the button with id: void handler().
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)

// Any message: LRESULT handler(WPARAM, LPARAM), whose result is the message's.
#define ON_MESSAGE(message, memberFxn)                                          \
  {static_cast<UINT>(message), 0, 0, 0,                                         \
   [](CCmdTarget* target, WPARAM wParam, LPARAM lParam) -> LRESULT {            \
     LRESULT (ThisClass::*fn)(WPARAM, LPARAM) = memberFxn;                      \
     return (static_cast<ThisClass*>(target)->*fn)(wParam, lParam);             \
   }},

// WM_PAINT: void OnPaint().
#define ON_WM_PAINT()                                                  \
  {WM_PAINT, 0, 0, 0, [](CCmdTarget* target, WPARAM, LPARAM) -> LRESULT { \
     static_cast<ThisClass*>(target)->OnPaint();                       \
     return 0;                                                         \
   }},

// WM_QUERYDRAGICON: HCURSOR OnQueryDragIcon(), returned as the message's result.
#define ON_WM_QUERYDRAGICON()                                                   \
  {WM_QUERYDRAGICON, 0, 0, 0, [](CCmdTarget* target, WPARAM, LPARAM) -> LRESULT { \
     return reinterpret_cast<LRESULT>(static_cast<ThisClass*>(target)->OnQueryDragIcon()); \
   }},
