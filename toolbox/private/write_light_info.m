function probe = write_light_info(info)
% WRITE_LIGHT_INFO  The light info of a forward solution or an inverse
%   operator as the info writers check and encode it: its channels are
%   those of a measurement info (it has no sampling rate of its own).
probe = info;
probe.sfreq = 1;
probe.nchan = numel(info.chs);
end
