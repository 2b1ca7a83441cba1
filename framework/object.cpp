/*
 * Gives the root class its run-time record, whose null base ends the chain of base links, and
 * do-nothing defaults for derived classes to override.
 */
#include "object.h"

#include <new>

const CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

void CObject::Serialize(CArchive&) {}

void CObject::AssertValid() const {}

void CObject::Dump(CDumpContext&) const {}

void* CObject::operator new(std::size_t size) { return ::operator new(size); }

void CObject::operator delete(void* p) noexcept { ::operator delete(p); }
