/*
 * Makes Ed25519 keys, signs purchase payloads with them and checks the receipts that come back.
 * SignReceipt puts the payload into one JSON text, signs those bytes and stores the text and its
 * Base64 signature in an outer JSON object. VerifyReceipt goes the other way: it checks the
 * signature over the stored text first and reads the fields from that text after. A bad key,
 * receipt or signature gives nullopt, while failing to create or write out a key throws
 * CryptoError.
 */
#include "platform/services/billing/Receipt.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#include "platform/crypto/Crypto.h"
#include "platform/json/Json.h"

namespace platform::billing {
namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using BioPtr = std::unique_ptr<BIO, BioFree>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// The size limit keeps the cast to int in range. BIO_new_mem_buf does not copy the text, so the
// view must outlive the returned BIO.
BioPtr ReadBio(std::string_view text) {
  if (text.size() > 64 * 1024) return nullptr;
  return BioPtr(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  // The bytes belong to the BIO, so they are copied before it is freed.
  return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

KeyPtr ReadPrivate(std::string_view pem) {
  auto bio = ReadBio(pem);
  if (!bio) return nullptr;
  KeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  // PEM can hold other kinds of key, such as RSA; they count as unreadable here. A failed read
  // leaves key null and falls through to the return.
  if (key && EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) return nullptr;
  return key;
}

KeyPtr ReadPublic(std::string_view pem) {
  auto bio = ReadBio(pem);
  if (!bio) return nullptr;
  KeyPtr key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
  if (key && EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) return nullptr;
  return key;
}

std::string PublicPem(EVP_PKEY* key) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_PUBKEY(bio.get(), key) != 1) throw CryptoError("cannot write a public key");
  return BioText(bio.get());
}

// The signed bytes: the payload's fields as one canonical JSON text.
std::string SignedText(const ReceiptPayload& p) {
  // Only the signer builds this text. VerifyReceipt checks the text as it arrived, so a change of
  // spacing or key order here does not break older receipts.
  Json j = Json::object();
  j["product"] = p.product;
  j["transactionId"] = p.transactionId;
  j["time"] = p.time;
  j["state"] = p.state;
  return j.dump();
}

}  // namespace

SigningKey NewSigningKey() {
  EVP_PKEY* raw = nullptr;
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                  &EVP_PKEY_CTX_free);
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1) {
    throw CryptoError("cannot make a signing key");
  }
  // Takes ownership at once, so the key is freed even when the PEM write below throws.
  KeyPtr key(raw);
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    throw CryptoError("cannot write a signing key");
  }
  return SigningKey{BioText(bio.get()), PublicPem(key.get())};
}

std::optional<std::string> PublicPemOf(std::string_view privatePem) {
  auto key = ReadPrivate(privatePem);
  if (!key) return std::nullopt;
  return PublicPem(key.get());
}

std::optional<std::string> SignReceipt(const ReceiptPayload& payload, std::string_view privatePem) {
  auto key = ReadPrivate(privatePem);
  if (!key) return std::nullopt;
  const std::string text = SignedText(payload);
  MdCtxPtr ctx(EVP_MD_CTX_new());
  std::size_t size = 0;
  // Ed25519 does its own hashing, so the digest must be null and the message goes in whole. The
  // first EVP_DigestSign has no buffer and only reports the size, 64 bytes for Ed25519; the second
  // writes the signature.
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(text.data()), text.size()) !=
          1) {
    return std::nullopt;
  }
  std::string signature(size, '\0');
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                     reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1) {
    return std::nullopt;
  }
  signature.resize(size);
  Json receipt = Json::object();
  receipt["Store"] = "Sandbox";
  receipt["TransactionID"] = payload.transactionId;
  receipt["Payload"] = text;
  receipt["Signature"] = Base64Encode(signature);
  return receipt.dump();
}

std::optional<ReceiptPayload> VerifyReceipt(std::string_view receipt, std::string_view publicPem) {
  auto key = ReadPublic(publicPem);
  if (!key) return std::nullopt;
  std::string error;
  const auto parsed = json::TryParse(std::string(receipt), &error, {64 * 1024, 8});
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const auto payloadIt = parsed->find("Payload");
  const auto signatureIt = parsed->find("Signature");
  if (payloadIt == parsed->end() || !payloadIt->is_string() || signatureIt == parsed->end() ||
      !signatureIt->is_string()) {
    return std::nullopt;
  }
  const std::string text = payloadIt->get<std::string>();
  const auto signature = Base64Decode(signatureIt->get<std::string>());
  if (!signature) return std::nullopt;
  MdCtxPtr ctx(EVP_MD_CTX_new());
  // EVP_DigestVerify returns 1 for a match, 0 for a mismatch and possibly a negative value for
  // other errors, so anything but 1 is refused.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature->data()), signature->size(),
                       reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1) {
    return std::nullopt;
  }
  // Parsed only after the signature has matched, so the returned fields come from the signed bytes
  // and not from the outer object's TransactionID.
  const auto fields = json::TryParse(text, &error, {64 * 1024, 4});
  if (!fields || !fields->is_object()) return std::nullopt;
  ReceiptPayload payload;
  // All four fields must be present as strings; a receipt whose time is a number, say, is refused.
  // Extra fields are ignored.
  for (auto [name, out] : {std::pair{"product", &payload.product}, std::pair{"transactionId", &payload.transactionId},
                           std::pair{"time", &payload.time}, std::pair{"state", &payload.state}}) {
    const auto it = fields->find(name);
    if (it == fields->end() || !it->is_string()) return std::nullopt;
    *out = it->get<std::string>();
  }
  return payload;
}

}  // namespace platform::billing
