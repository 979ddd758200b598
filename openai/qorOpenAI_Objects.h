#pragma once
// Every request and response object of the OpenAI client.

#include "openai/qorOpenAI_Class.h"
#include "openai/qorOpenAI_Requests_Media.h"
#include "openai/qorOpenAI_Requests_Text.h"
#include "openai/qorOpenAI_Responses_Audio.h"
#include "openai/qorOpenAI_Responses_Completions.h"
#include "openai/qorOpenAI_Responses_Embeddings.h"
#include "openai/qorOpenAI_Responses_Files.h"
#include "openai/qorOpenAI_Responses_FineTunes.h"
#include "openai/qorOpenAI_Responses_Images.h"
#include "openai/qorOpenAI_Responses_Models.h"
#include "openai/qorOpenAI_Responses_Moderation.h"
