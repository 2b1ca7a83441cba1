// CObject: the root of the framework's classes, with its run-time class and allocation.
#pragma once

#include <windows.h>

#include <cstddef>

class CObject;
class CArchive;
class CDumpContext;

// Run-time class information: the class's name, its size and its base.
struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  const CRuntimeClass* m_pBaseClass;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

class CObject {
 public:
  static const CRuntimeClass classCObject;

  // The object's run-time class; classes that declare none of their own answer CObject's.
  virtual const CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;
  // Stores or loads the object; CObject has nothing to store.
  virtual void Serialize(CArchive& ar);
  // Checks the object's invariants; CObject has none.
  virtual void AssertValid() const;
  // Writes a description of the object for diagnostics; CObject writes nothing.
  virtual void Dump(CDumpContext& dc) const;

  // Objects of the framework's classes come from, and go back to, the global heap.
  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;

  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

 protected:
  CObject() = default;
};
