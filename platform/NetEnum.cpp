// The three calls of the network listing, over the provider of the moment.

#include "platform/NetEnum.h"

#include <QtDBus/QDBusConnection>

#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <set>
#include <utility>

#include "platform/AvahiNetProvider.h"

// ---- Listings handed out by the three calls -------------------------------------

namespace {

// Replays a ready vector in order, one entry for each call to Next; once past the last entry,
// every further call answers end_.
class FixedListing : public NetListing {
 public:
  FixedListing(std::vector<NetEntry> entries, DWORD end) : entries_(std::move(entries)), end_(end) {}
  DWORD Next(NetEntry& entry) override {
    if (next_ >= entries_.size()) return end_;
    entry = entries_[next_++];
    return NO_ERROR;
  }

 private:
  std::vector<NetEntry> entries_;
  std::size_t next_ = 0;
  DWORD end_;
};

// One listing opened by WNetOpenEnumA.
struct OpenListing {
  std::unique_ptr<NetListing> listing;
  DWORD type = RESOURCETYPE_ANY;
  DWORD usage = 0;
  std::optional<NetEntry> pending;  // taken from the provider, not handed out yet
  DWORD end = NO_ERROR;             // the answer that ended the listing, once met
};

// Holds every handle now open. A listing enters the set in WNetOpenEnumA and leaves it in
// WNetCloseEnum, which also deletes it.
std::set<OpenListing*>& openListings() {
  static std::set<OpenListing*> open;
  return open;
}

std::shared_ptr<NetProvider> g_provider;  // null: the real one, made when first needed

std::shared_ptr<NetProvider> provider() {
  // Made at most once and then kept; after SetNetProvider with null, the next open makes it anew.
  if (!g_provider) g_provider = MakeAvahiProvider(QDBusConnection::systemBus());
  return g_provider;
}

// Compares the handle by address and never dereferences it, so a null or unknown value just gives
// null.
OpenListing* find(HANDLE handle) {
  auto it = openListings().find(static_cast<OpenListing*>(handle));
  return it == openListings().end() ? nullptr : *it;
}

// The type must match exactly, while one shared usage bit is enough; RESOURCETYPE_ANY and usage 0
// let everything through.
bool wanted(const OpenListing& l, const NetEntry& e) {
  return (l.type == RESOURCETYPE_ANY || e.Type == l.type) && (l.usage == 0 || (e.Usage & l.usage) != 0);
}

// Bytes a string takes in the buffer: none when the entry lacks it.
std::size_t stringBytes(const QByteArray& s) { return s.isEmpty() ? 0 : std::size_t(s.size()) + 1; }

}  // namespace

std::unique_ptr<NetListing> MakeListing(std::vector<NetEntry> entries, DWORD end) {
  return std::make_unique<FixedListing>(std::move(entries), end);
}

// Listings already open go on with the NetListing they hold; only later opens ask the new
// provider.
void SetNetProvider(std::shared_ptr<NetProvider> p) { g_provider = std::move(p); }

DWORD WNetOpenEnumA(DWORD scope, DWORD type, DWORD usage, const TNetResource* resource, HANDLE* handle) {
  if (!handle) return ERROR_INVALID_PARAMETER;
  *handle = nullptr;
  if (scope != RESOURCE_GLOBALNET) return ERROR_NOT_SUPPORTED;
  if (resource && (resource->Usage & RESOURCEUSAGE_CONTAINER) == 0) return ERROR_NOT_CONTAINER;
  std::unique_ptr<NetListing> listing;
  const std::shared_ptr<NetProvider> p = provider();  // stays alive while it lists
  const DWORD answer = p->Open(resource, listing);
  if (answer != NO_ERROR) return answer;
  auto* l = new OpenListing;
  // A provider may succeed without giving a listing; an empty one takes its place, so that
  // WNetEnumResourceA can call Next without a null test.
  l->listing = listing ? std::move(listing) : MakeListing({});
  l->type = type;
  l->usage = usage;
  openListings().insert(l);
  *handle = l;
  return NO_ERROR;
}

DWORD WNetEnumResourceA(HANDLE handle, DWORD* count, void* buffer, DWORD* bufferSize) {
  OpenListing* l = find(handle);
  if (!l) return ERROR_INVALID_HANDLE;
  // A null buffer of size 0 passes, which lets a caller ask for the size needed. The alignment
  // matters because headers are built directly in the buffer.
  if (!count || !bufferSize || *count == 0 || (*bufferSize > 0 && !buffer) ||
      reinterpret_cast<std::uintptr_t>(buffer) % alignof(TNetResource) != 0)
    return ERROR_INVALID_PARAMETER;

  const DWORD asked = *count;
  *count = 0;
  char* const base = static_cast<char*>(buffer);
  std::size_t headersEnd = 0;            // headers grow from the start
  std::size_t stringsStart = *bufferSize;  // strings grow from the end
  DWORD written = 0;
  while (written < asked) {
    if (!l->pending) {
      if (l->end != NO_ERROR) break;
      NetEntry e;
      DWORD answer;
      do answer = l->listing->Next(e);
      while (answer == NO_ERROR && !wanted(*l, e));
      if (answer != NO_ERROR) {
        // Kept so that Next is not called again after its end. If entries were already written,
        // this call still returns NO_ERROR and the next one returns this code.
        l->end = answer;
        break;
      }
      l->pending = std::move(e);
    }
    const NetEntry& e = *l->pending;
    const std::size_t need =
        sizeof(TNetResource) + stringBytes(e.RemoteName) + stringBytes(e.Comment) + stringBytes(e.Provider);
    // With a 40-byte header, say, an entry with only an 8-character name needs 49 bytes: a
    // 100-byte buffer takes two, and the third stays pending.
    if (headersEnd + need > stringsStart) {
      if (written > 0) break;  // the rest goes with the next call
      *bufferSize = DWORD(need);
      // The entry stays pending, so a retry with a larger buffer gets it rather than the one
      // after.
      return ERROR_MORE_DATA;
    }
    auto put = [&](const QByteArray& s) -> const char* {
      if (s.isEmpty()) return nullptr;
      // Cannot run into the headers, since need counted these same bytes.
      stringsStart -= std::size_t(s.size()) + 1;
      std::memcpy(base + stringsStart, s.constData(), std::size_t(s.size()));
      base[stringsStart + std::size_t(s.size())] = '\0';
      return base + stringsStart;
    };
    TNetResource r;
    r.Scope = RESOURCE_GLOBALNET;
    r.Type = e.Type;
    r.DisplayType = e.DisplayType;
    r.Usage = e.Usage;
    r.RemoteName = put(e.RemoteName);
    r.Comment = put(e.Comment);
    r.Provider = put(e.Provider);
    new (base + headersEnd) TNetResource(r);
    headersEnd += sizeof(TNetResource);
    ++written;
    l->pending.reset();
  }
  if (written == 0) return l->end;
  *count = written;
  return NO_ERROR;
}

DWORD WNetCloseEnum(HANDLE handle) {
  OpenListing* l = find(handle);
  if (!l) return ERROR_INVALID_HANDLE;
  openListings().erase(l);
  delete l;
  return NO_ERROR;
}
