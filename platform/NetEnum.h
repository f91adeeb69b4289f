#pragma once

// Listing the resources of the network: the computers of the LAN, below the
// containers (network providers, workgroups) that hold them. Three calls open a
// listing below a resource, hand out its entries into a caller's buffer, and close
// it. What is listed comes from a replaceable provider; the real one asks the
// Avahi daemon over D-Bus for the LAN's workstations (platform/AvahiNetProvider.h).
//
// Buffer layout of WNetEnumResourceA: the entries as TNetResource headers from the
// start of the buffer, one after another; their strings (NUL-terminated, UTF-8)
// packed from the end of the buffer towards the headers. A string that an entry
// does not have is a null pointer. The buffer must be aligned for TNetResource.

#include <QtCore/QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

using DWORD = std::uint32_t;
using HANDLE = void*;

// Answers.
constexpr DWORD NO_ERROR = 0;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
constexpr DWORD ERROR_NOT_CONTAINER = 1207;
constexpr DWORD ERROR_NO_NETWORK = 1222;

// Scope of a listing.
constexpr DWORD RESOURCE_GLOBALNET = 2;
// Kind of resource.
constexpr DWORD RESOURCETYPE_ANY = 0;
constexpr DWORD RESOURCETYPE_DISK = 1;
constexpr DWORD RESOURCETYPE_PRINT = 2;
// How a resource is used.
constexpr DWORD RESOURCEUSAGE_CONNECTABLE = 1;
constexpr DWORD RESOURCEUSAGE_CONTAINER = 2;
// How a resource is shown.
constexpr DWORD RESOURCEDISPLAYTYPE_GENERIC = 0;
constexpr DWORD RESOURCEDISPLAYTYPE_DOMAIN = 1;
constexpr DWORD RESOURCEDISPLAYTYPE_SERVER = 2;
constexpr DWORD RESOURCEDISPLAYTYPE_SHARE = 3;
constexpr DWORD RESOURCEDISPLAYTYPE_NETWORK = 6;

// One resource of the network.
struct TNetResource {
  DWORD Scope = RESOURCE_GLOBALNET;
  DWORD Type = RESOURCETYPE_ANY;
  DWORD DisplayType = RESOURCEDISPLAYTYPE_GENERIC;
  DWORD Usage = 0;
  const char* LocalName = nullptr;
  const char* RemoteName = nullptr;  // "\\computer", "\\computer\share", a workgroup...
  const char* Comment = nullptr;
  const char* Provider = nullptr;    // the network provider that lists it
};

// Opens a listing of the resources below resource, or of the top of the network
// when resource is null. Only the scope RESOURCE_GLOBALNET is served; type and
// usage 0 take every entry, else only the entries of that type / with one of
// those usage bits. On success *handle is the open listing.
DWORD WNetOpenEnumA(DWORD scope, DWORD type, DWORD usage, const TNetResource* resource, HANDLE* handle);

// Writes the next entries of an open listing into buffer: at most *count of them
// (0xFFFFFFFF: no limit), as many as fit into *bufferSize bytes; *count becomes the
// number written. When not even the next entry fits, answers ERROR_MORE_DATA with
// *bufferSize set to the size it needs. ERROR_NO_MORE_ITEMS at the end; a failure
// of the provider after some entries is answered by the call after them.
DWORD WNetEnumResourceA(HANDLE handle, DWORD* count, void* buffer, DWORD* bufferSize);

// Closes an open listing.
DWORD WNetCloseEnum(HANDLE handle);

// ---- Providers ------------------------------------------------------------------

// One entry as a provider reports it; an empty string is one the entry lacks.
struct NetEntry {
  QByteArray RemoteName;
  QByteArray Comment;
  QByteArray Provider;
  DWORD Type = RESOURCETYPE_ANY;
  DWORD DisplayType = RESOURCEDISPLAYTYPE_GENERIC;
  DWORD Usage = 0;
};

// The entries below one resource, handed out one at a time.
class NetListing {
 public:
  virtual ~NetListing() = default;
  // NO_ERROR with the next entry, ERROR_NO_MORE_ITEMS at the end, or an error.
  virtual DWORD Next(NetEntry& entry) = 0;
};

// A listing of entries known in advance, ended by the answer given (normally
// ERROR_NO_MORE_ITEMS; another error stands for a failure after those entries).
std::unique_ptr<NetListing> MakeListing(std::vector<NetEntry> entries, DWORD end = ERROR_NO_MORE_ITEMS);

class NetProvider {
 public:
  virtual ~NetProvider() = default;
  // Opens the listing below resource (null: the top of the network).
  virtual DWORD Open(const TNetResource* resource, std::unique_ptr<NetListing>& listing) = 0;
};

// Replaces the provider behind the three calls; null brings the real one back.
void SetNetProvider(std::shared_ptr<NetProvider> provider);
