#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class CloudErrorCode {
  Network,             // the service cannot be reached
  Timeout,             // no answer within the request time-out
  NotAuthorized,       // the identity or its login was refused, or the login has expired
  InvalidParameter,    // a bad identity pool, dataset name, key or value
  LimitExceeded,       // the dataset would grow past what the service keeps
  ServiceError,        // the service holds data it cannot read
  LocalStorage,        // this device's copy cannot be written
  Canceled,            // a callback declined to go on, or the client was closed
  ConflictUnresolved,  // records stayed in conflict after the handler ran
};

// What a failed request reports. Messages never hold record values, tokens or
// other secrets.
struct CloudError {
  CloudErrorCode code = CloudErrorCode::ServiceError;
  std::string message;

  // "NotAuthorized", "Timeout", ...
  static std::string_view CodeName(CloudErrorCode code);
  // "NotAuthorized: the login has expired"
  std::string ToString() const { return std::string(CodeName(code)) + ": " + message; }
};

inline std::string_view CloudError::CodeName(CloudErrorCode code) {
  switch (code) {
    case CloudErrorCode::Network: return "Network";
    case CloudErrorCode::Timeout: return "Timeout";
    case CloudErrorCode::NotAuthorized: return "NotAuthorized";
    case CloudErrorCode::InvalidParameter: return "InvalidParameter";
    case CloudErrorCode::LimitExceeded: return "LimitExceeded";
    case CloudErrorCode::ServiceError: return "ServiceError";
    case CloudErrorCode::LocalStorage: return "LocalStorage";
    case CloudErrorCode::Canceled: return "Canceled";
    case CloudErrorCode::ConflictUnresolved: return "ConflictUnresolved";
  }
  return "Unknown";
}

}  // namespace platform
