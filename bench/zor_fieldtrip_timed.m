function out = zor_fieldtrip_timed(varargin)
% ZOR_FIELDTRIP_TIMED  zor_fieldtrip under FieldTrip, its own time summed
%   into the global ZOR_FIELDTRIP_SHARE (seconds), so that the benchmark
%   splits a FieldTrip read into the plug-in's share and FieldTrip's.
global ZOR_FIELDTRIP_SHARE
t = tic;
out = zor_fieldtrip(varargin{:});
ZOR_FIELDTRIP_SHARE = ZOR_FIELDTRIP_SHARE + toc(t);
end
