// GUIDs from the system's random source and the memory status.

#include "Corvin/Corvin.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace {

// The address space a 64-bit process gets without a limit (47-bit user space); a 32-bit build sees 4 GB.
const SIZE_T DefaultAddressSpace = sizeof(void*) == 8 ? (static_cast<SIZE_T>(1) << 47) : ~static_cast<SIZE_T>(0);

// Fills the buffer with random bytes; false with errno set.
bool ReadRandom(void* buffer, std::size_t size)
{
	unsigned char* bytes = static_cast<unsigned char*>(buffer);
	while (size > 0) {
		const ssize_t got = getrandom(bytes, size, 0);
		if (got < 0) {
			if (errno == EINTR) {
				continue;
			}
			if (errno != ENOSYS) {
				return false;
			}
			// Kernels without getrandom: the device gives the same bytes.
			const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
			if (fd < 0) {
				return false;
			}
			while (size > 0) {
				const ssize_t read = ::read(fd, bytes, size);
				if (read <= 0) {
					if (read < 0 && errno == EINTR) {
						continue;
					}
					close(fd);
					errno = read == 0 ? EIO : errno;
					return false;
				}
				bytes += read;
				size -= static_cast<std::size_t>(read);
			}
			close(fd);
			return true;
		}
		bytes += got;
		size -= static_cast<std::size_t>(got);
	}
	return true;
}

// A "<key>: <value> kB" line of /proc/meminfo in bytes; false when the file or the key is missing.
bool ReadMemInfo(const char* key, SIZE_T* bytes)
{
	std::FILE* file = std::fopen("/proc/meminfo", "re");
	if (file == nullptr) {
		return false;
	}
	const std::size_t keyLength = std::strlen(key);
	char line[256];
	bool found = false;
	while (!found && std::fgets(line, sizeof(line), file) != nullptr) {
		unsigned long long kilobytes = 0;
		if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':' &&
			std::sscanf(line + keyLength + 1, "%llu", &kilobytes) == 1) {
			*bytes = static_cast<SIZE_T>(kilobytes * 1024);
			found = true;
		}
	}
	std::fclose(file);
	return found;
}

// Bytes of address space the process maps now; 0 when unknown.
SIZE_T MappedBytes()
{
	std::FILE* file = std::fopen("/proc/self/statm", "re");
	if (file == nullptr) {
		return 0;
	}
	unsigned long long pages = 0;
	const bool ok = std::fscanf(file, "%llu", &pages) == 1;
	std::fclose(file);
	return ok ? static_cast<SIZE_T>(pages) * static_cast<SIZE_T>(sysconf(_SC_PAGESIZE)) : 0;
}

} // namespace

extern "C" {

CORVIN_API HRESULT CoCreateGuid(GUID* guid)
{
	if (guid == nullptr) {
		return E_INVALIDARG;
	}
	unsigned char bytes[16];
	if (!ReadRandom(bytes, sizeof(bytes))) {
		const DWORD error = CorvinErrnoToLastError(errno);
		return error == ERROR_NOT_ENOUGH_MEMORY ? E_OUTOFMEMORY : HRESULT_FROM_WIN32(error);
	}
	// RFC 4122: version 4 in the high nibble of the time-high field, variant bits 10 in the clock sequence.
	std::memcpy(&guid->Data1, bytes, 4);
	std::memcpy(&guid->Data2, bytes + 4, 2);
	std::memcpy(&guid->Data3, bytes + 6, 2);
	std::memcpy(guid->Data4, bytes + 8, 8);
	guid->Data3 = static_cast<uint16_t>((guid->Data3 & 0x0FFFu) | 0x4000u);
	guid->Data4[0] = static_cast<uint8_t>((guid->Data4[0] & 0x3Fu) | 0x80u);
	return S_OK;
}

CORVIN_API void GlobalMemoryStatus(LPMEMORYSTATUS status)
{
	if (status == nullptr) {
		return;
	}
	std::memset(status, 0, sizeof(*status));
	status->dwLength = sizeof(*status);
	struct sysinfo info;
	SIZE_T freeSwap = 0;
	if (sysinfo(&info) == 0) {
		const SIZE_T unit = info.mem_unit != 0 ? info.mem_unit : 1;
		status->dwTotalPhys = static_cast<SIZE_T>(info.totalram) * unit;
		status->dwAvailPhys = static_cast<SIZE_T>(info.freeram + info.bufferram) * unit;
		status->dwTotalPageFile = status->dwTotalPhys + static_cast<SIZE_T>(info.totalswap) * unit;
		freeSwap = static_cast<SIZE_T>(info.freeswap) * unit;
	}
	// The kernel's own estimate also counts the page cache it can drop; free memory alone undercounts.
	SIZE_T available = 0;
	if (ReadMemInfo("MemAvailable", &available) && available <= status->dwTotalPhys) {
		status->dwAvailPhys = available;
	}
	status->dwAvailPageFile = status->dwAvailPhys + freeSwap;
	if (status->dwTotalPhys > 0) {
		const SIZE_T used = status->dwTotalPhys -
							(status->dwAvailPhys < status->dwTotalPhys ? status->dwAvailPhys : status->dwTotalPhys);
		status->dwMemoryLoad = static_cast<DWORD>(static_cast<double>(used) * 100.0 / status->dwTotalPhys);
	}
	SIZE_T addressSpace = DefaultAddressSpace;
	struct rlimit limit;
	if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
		static_cast<SIZE_T>(limit.rlim_cur) < addressSpace) {
		addressSpace = static_cast<SIZE_T>(limit.rlim_cur);
	}
	const SIZE_T mapped = MappedBytes();
	status->dwTotalVirtual = addressSpace;
	status->dwAvailVirtual = mapped < addressSpace ? addressSpace - mapped : 0;
}

} // extern "C"
