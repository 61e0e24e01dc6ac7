#include <ZObj/HashTable.h>

#include <cstring>

namespace ZObj {

namespace {

// Bucket counts: primes growing by about 1.5 at the small end and 2 further on, up to the largest
// bucket array a 32-bit count can describe usefully.
const int Primes[] = {
	3,			7,			11,			17,		   23,		  29,		 37,		47,		   59,		  71,
	89,			107,		131,		163,	   197,		  239,		 293,		353,	   431,		  521,
	631,		761,		919,		1103,	   1327,	  1597,		 1931,		2333,	   2801,	  3371,
	4049,		4861,		5839,		7013,	   8419,	  10103,	 12143,		14591,	   17519,	  21023,
	25229,		30293,		36353,		43627,	   52361,	  62851,	 75431,		90523,	   108631,	  130363,
	156437,		187751,		225307,		270371,	   324449,	  389357,	 467237,	560689,	   672827,	  807403,
	968897,		1162687,	1395263,	1674319,   2009191,	  2411033,	 2893249,	3471899,   4166287,	  4999559,
	5999471,	7199369,	8639249,	10367101,  12440537,  14928671,	 17914409,	21497293,  25796759,  30956117,
	37147349,	44576837,	53492207,	64190669,  77028803,  92434613,	 110921543, 133105859, 159727031, 191672443,
	230006941,	276008387,	331210079,	397452101, 476942527, 572331049, 686797261, 824156741, 988988137, 1186785773,
	1424142949, 1708971541, 2050765853, 2147483647};
const int PrimeCount = sizeof(Primes) / sizeof(Primes[0]);

// Buckets before the first growth.
const int InitialBuckets = 17;

} // namespace

int UpperPrimeNumber(int n)
{
	int low = 0, high = PrimeCount - 1;
	if (n >= Primes[high]) {
		return Primes[high];
	}
	while (low < high) {
		const int middle = (low + high) / 2;
		if (Primes[middle] < n) {
			low = middle + 1;
		} else {
			high = middle;
		}
	}
	return Primes[low];
}

unsigned HashKey(const CString& text)
{
	// FNV-1a over the bytes.
	unsigned hash = 2166136261u;
	const char* bytes = text.Ptr();
	const int length = text.Length();
	for (int i = 0; i < length; i++) {
		hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 16777619u;
	}
	return hash;
}

namespace HashDetail {

void CTableBase::rehash(int newBucketCount, IMemoryManager* manager)
{
	CNode** newBuckets =
		static_cast<CNode**>(doAllocOn(manager, sizeof(CNode*) * static_cast<std::size_t>(newBucketCount)));
	std::memset(newBuckets, 0, sizeof(CNode*) * static_cast<std::size_t>(newBucketCount));
	for (int i = 0; i < bucketCount; i++) {
		CNode* node = buckets[i];
		while (node != nullptr) {
			CNode* following = node->next;
			CNode*& head = newBuckets[node->hash % static_cast<unsigned>(newBucketCount)];
			node->next = head;
			head = node;
			node = following;
		}
	}
	doFree(buckets);
	buckets = newBuckets;
	bucketCount = newBucketCount;
}

void CTableBase::link(CNode* node, IMemoryManager* manager)
{
	if (count >= bucketCount) {
		const int wanted = bucketCount == 0 ? InitialBuckets : (count > 0x3FFFFFFF ? 0x7FFFFFFF : count * 2);
		const int newCount = UpperPrimeNumber(wanted);
		if (newCount > bucketCount) {
			rehash(newCount, manager);
		}
	}
	CNode*& head = buckets[node->hash % static_cast<unsigned>(bucketCount)];
	node->next = head;
	head = node;
	count++;
}

void CTableBase::unlink(CNode* node)
{
	CNode** link = &buckets[node->hash % static_cast<unsigned>(bucketCount)];
	while (*link != node) {
		ZOBJ_ASSERT(*link != nullptr);
		link = &(*link)->next;
	}
	*link = node->next;
	node->next = nullptr;
	count--;
}

CNode* CTableBase::first() const
{
	for (int i = 0; i < bucketCount; i++) {
		if (buckets[i] != nullptr) {
			return buckets[i];
		}
	}
	return nullptr;
}

CNode* CTableBase::next(const CNode* node) const
{
	if (node->next != nullptr) {
		return node->next;
	}
	for (int i = static_cast<int>(node->hash % static_cast<unsigned>(bucketCount)) + 1; i < bucketCount; i++) {
		if (buckets[i] != nullptr) {
			return buckets[i];
		}
	}
	return nullptr;
}

void CTableBase::clear(void (*destroy)(CNode* node))
{
	for (int i = 0; i < bucketCount; i++) {
		CNode* node = buckets[i];
		buckets[i] = nullptr;
		while (node != nullptr) {
			CNode* following = node->next;
			destroy(node);
			node = following;
		}
	}
	doFree(buckets);
	buckets = nullptr;
	bucketCount = 0;
	count = 0;
}

void CTableBase::swapWith(CTableBase& other)
{
	std::swap(buckets, other.buckets);
	std::swap(bucketCount, other.bucketCount);
	std::swap(count, other.count);
}

} // namespace HashDetail

} // namespace ZObj
